#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wendlo {

// A set of key codes for the few keys held at any moment. Room for them is reserved up front, so
// recording and forgetting a key (every Tab step does both) never allocates, which a tree's nodes
// would. Order is insertion order.
class KeyCodeSet {
public:
    KeyCodeSet() { codes_.reserve(16); }

    bool contains(std::int64_t code) const {
        return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
    }
    // Answers whether the code was new.
    bool insert(std::int64_t code) {
        if (contains(code)) {
            return false;
        }
        codes_.push_back(code);
        return true;
    }
    std::size_t erase(std::int64_t code) { return std::erase(codes_, code); }
    void clear() { codes_.clear(); }
    bool empty() const { return codes_.empty(); }
    std::size_t size() const { return codes_.size(); }
    auto begin() const { return codes_.begin(); }
    auto end() const { return codes_.end(); }

private:
    std::vector<std::int64_t> codes_;
};

} // namespace wendlo
