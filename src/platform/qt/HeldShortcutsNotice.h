#pragma once

#include "platform/DesktopWording.h"
#include "platform/HeldShortcuts.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace wendlo {

// Which of the program's shortcuts another program keeps, who keeps them and how to free them there,
// with a button that tries them again. Shown only while some are kept (never without a source); it
// follows the source's reports. The recipe's text can be selected and copied.
class HeldShortcutsNotice final : public QWidget {
public:
    HeldShortcutsNotice(std::shared_ptr<HeldShortcuts> heldShortcuts, const DesktopWording& wording,
                        int pixelSize, QWidget* parent = nullptr);

    QString summaryText() const;
    QString recipeText() const;
    QPushButton* recheckButton() const { return recheck_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render(const HeldShortcutsReport& report);

    std::shared_ptr<HeldShortcuts> heldShortcuts_;
    const DesktopWording& wording_;
    QLabel* summary_ = nullptr;
    QLabel* recipe_ = nullptr;
    QPushButton* recheck_ = nullptr;
    Subscription subscription_;
};

} // namespace wendlo
