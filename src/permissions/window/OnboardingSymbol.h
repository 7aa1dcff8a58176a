#pragma once

#include <QColor>
#include <QWidget>
#include <string>

namespace wendlo {

// Draws one of the system symbols the welcome window names ("rectangle.2.swap", "accessibility.fill",
// "rectangle.dashed.badge.record", "checkmark.circle.fill", "lock.shield") as a simple vector glyph
// in one colour, square, `pointSize` high. An unknown name draws a rounded outline, so a missing glyph
// shows as a gap rather than as nothing.
class OnboardingSymbol final : public QWidget {
    Q_OBJECT
public:
    OnboardingSymbol(std::string name, int pointSize, QColor colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    int pointSize_;
    QColor colour_;
};

} // namespace wendlo
