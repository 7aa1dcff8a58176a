#pragma once

namespace wendlo {

// Gives the pages of the heap that nothing uses back to the system. After a burst of work that came
// and went (the previews of every window, captured at launch, and the server's replies they were read
// from), the heap keeps the space those took between the blocks still in use, and the resident
// memory stays that much higher for the life of the program. Costs a walk over the heap: call it
// after such a burst, never in a gesture.
void returnFreedMemory();

} // namespace wendlo
