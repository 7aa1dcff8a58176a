#pragma once

#include "platform/Observable.h"
#include "switcher/SwitcherRecords.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace wendlo {

using ThumbnailsByWindowIdentifier = std::map<WindowIdentifier, ImageReference>;

// Everything the overlay's views draw. Only the overlay coordinator writes it; views read it and
// re-render when told of a change. A write of a whole new value notifies only when the value differs
// (windows in what their cards show: identifier, process, application name, title, minimised;
// thumbnails by key and image identity; the same shared list again is no change), except the launcher
// presentation and the insertion of one thumbnail, which notify on every write. Main thread only.
class SwitcherOverlayViewModel {
public:
    enum class Property {
        windows,
        selectedIndex,
        thumbnailsByWindowIdentifier,
        layoutStyle,
        cardSize,
        thumbnailsEnabled,
        columnCount,
        firstVisibleRow,
        launcherPresentation,
    };

    const std::vector<SwitchableWindow>& windows() const;
    std::ptrdiff_t selectedIndex() const { return selectedIndex_; }
    const ThumbnailsByWindowIdentifier& thumbnailsByWindowIdentifier() const { return thumbnails_; }
    SwitcherOverlayLayoutStyle layoutStyle() const { return layoutStyle_; }
    SwitcherCardSize cardSize() const { return cardSize_; }
    bool thumbnailsEnabled() const { return thumbnailsEnabled_; }
    std::ptrdiff_t columnCount() const { return columnCount_; }
    // The first card row shown by a panel with room for fewer rows than the grid has.
    std::ptrdiff_t firstVisibleRow() const { return firstVisibleRow_; }
    const std::optional<LauncherOverlayPresentation>& launcherPresentation() const {
        return launcherPresentation_;
    }
    // The launcher header's reminder of the key that changes its mode, in the desktop's key names.
    const std::string& launcherModeHint() const { return launcherModeHint_; }

    // The highlighted window; none when the index is outside `windows`.
    const SwitchableWindow* selectedWindow() const;

    // Keeps `windows` itself, shared with whoever made it; null is an empty list.
    void setWindows(SharedSwitchableWindows windows);
    void setSelectedIndex(std::ptrdiff_t index);
    void setThumbnailsByWindowIdentifier(ThumbnailsByWindowIdentifier thumbnails);
    // Always notifies.
    void insertThumbnail(WindowIdentifier windowIdentifier, ImageReference image);
    void setLayoutStyle(SwitcherOverlayLayoutStyle style);
    void setCardSize(SwitcherCardSize size);
    void setThumbnailsEnabled(bool enabled);
    void setColumnCount(std::ptrdiff_t count);
    void setFirstVisibleRow(std::ptrdiff_t row);
    // Always notifies.
    void setLauncherPresentation(std::optional<LauncherOverlayPresentation> presentation);
    // Set once, before the launcher is first presented.
    void setLauncherModeHint(std::string hint) { launcherModeHint_ = std::move(hint); }

    // Told which property changed, after it changed.
    [[nodiscard]] Subscription observe(std::function<void(Property)> observer) const {
        return observers_.add(std::move(observer));
    }

private:
    template <class T>
    void assign(T& field, T value, Property property);

    SharedSwitchableWindows windows_;
    std::ptrdiff_t selectedIndex_ = 0;
    ThumbnailsByWindowIdentifier thumbnails_;
    SwitcherOverlayLayoutStyle layoutStyle_ = SwitcherOverlayLayoutStyle::row;
    SwitcherCardSize cardSize_ = SwitcherCardSize::medium;
    bool thumbnailsEnabled_ = true;
    std::ptrdiff_t columnCount_ = 1;
    std::ptrdiff_t firstVisibleRow_ = 0;
    std::optional<LauncherOverlayPresentation> launcherPresentation_;
    std::string launcherModeHint_ = "\u2325\u2423 mode";
    mutable ObserverList<Property> observers_; // observing is not a write
};

} // namespace wendlo
