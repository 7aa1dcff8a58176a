/*
 * Holds what the overlay draws and tells observers which property changed. Most setters go through
 * assign, which stores the value first and notifies when it differs, so an observer already reads
 * the new state. The window list has its own test for a visible difference, while inserted
 * thumbnails and launcher presentations are announced without comparing. Values are stored
 * unclamped; readers deal with those out of range.
 */
#include "overlay/SwitcherOverlayViewModel.h"

#include <algorithm>

namespace wendlo {
namespace {

// What a card shows of its window: a list that differs in none of it is drawn the same.
bool drawnAlike(const std::vector<SwitchableWindow>& first, const std::vector<SwitchableWindow>& second) {
    // Order and length count too. A window property newly drawn on the cards has to be compared
    // here, or its change would not be announced.
    return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                      [](const SwitchableWindow& left, const SwitchableWindow& right) {
                          return left.windowIdentifier == right.windowIdentifier &&
                                 left.owningProcessIdentifier == right.owningProcessIdentifier &&
                                 left.isMinimized == right.isMinimized &&
                                 left.windowTitle == right.windowTitle &&
                                 left.owningApplicationName == right.owningApplicationName;
                      });
}

} // namespace

// Equal values are still stored: two window lists with the same identifiers may differ in titles.
template <class T>
void SwitcherOverlayViewModel::assign(T& field, T value, Property property) {
    // Compared before the move, which may leave `value` empty.
    const bool changed = !(field == value);
    field = std::move(value);
    if (changed) {
        observers_.notify(property);
    }
}

const std::vector<SwitchableWindow>& SwitcherOverlayViewModel::windows() const {
    return windowsOf(windows_);
}

const SwitchableWindow* SwitcherOverlayViewModel::selectedWindow() const {
    const std::vector<SwitchableWindow>& listed = windows();
    // List and index are set separately, so the index can be stale: after shrinking from 5 windows
    // to 3, index 4 gives null. The pointer leads into the current list and should not be kept
    // past setWindows.
    if (selectedIndex_ < 0 || selectedIndex_ >= std::ptrdiff_t(listed.size())) {
        return nullptr;
    }
    return &listed[std::size_t(selectedIndex_)];
}

void SwitcherOverlayViewModel::setWindows(SharedSwitchableWindows windows) {
    // The list is never changed once made, so the same one again is drawn alike without a look.
    const bool changed = windows != windows_ && !drawnAlike(windowsOf(windows_), windowsOf(windows));
    // Stored even when drawn alike, so readers get the new list's other values.
    windows_ = std::move(windows);
    if (changed) {
        observers_.notify(Property::windows);
    }
}

void SwitcherOverlayViewModel::setSelectedIndex(std::ptrdiff_t index) {
    assign(selectedIndex_, index, Property::selectedIndex);
}

void SwitcherOverlayViewModel::setThumbnailsByWindowIdentifier(ThumbnailsByWindowIdentifier thumbnails) {
    assign(thumbnails_, std::move(thumbnails), Property::thumbnailsByWindowIdentifier);
}

void SwitcherOverlayViewModel::insertThumbnail(WindowIdentifier windowIdentifier, ImageReference image) {
    // Replaces an earlier image of the same window and leaves the other entries alone.
    thumbnails_[windowIdentifier] = std::move(image);
    observers_.notify(Property::thumbnailsByWindowIdentifier);
}

void SwitcherOverlayViewModel::setLayoutStyle(SwitcherOverlayLayoutStyle style) {
    assign(layoutStyle_, style, Property::layoutStyle);
}

void SwitcherOverlayViewModel::setCardSize(SwitcherCardSize size) {
    assign(cardSize_, size, Property::cardSize);
}

void SwitcherOverlayViewModel::setThumbnailsEnabled(bool enabled) {
    assign(thumbnailsEnabled_, enabled, Property::thumbnailsEnabled);
}

void SwitcherOverlayViewModel::setColumnCount(std::ptrdiff_t count) {
    assign(columnCount_, count, Property::columnCount);
}

void SwitcherOverlayViewModel::setFirstVisibleRow(std::ptrdiff_t row) {
    assign(firstVisibleRow_, row, Property::firstVisibleRow);
}

void SwitcherOverlayViewModel::setLauncherPresentation(
    std::optional<LauncherOverlayPresentation> presentation) {
    // std::nullopt ends the launcher, and the geometry turns to the windows again.
    launcherPresentation_ = std::move(presentation);
    observers_.notify(Property::launcherPresentation);
}

} // namespace wendlo
