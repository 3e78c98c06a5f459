// MetricNumberBox: a one-line edit for a length, kept in millimetres and shown
// in the unit the user picks by typing its word; the logic is the model's.
#pragma once

#include <QLineEdit>
#include <functional>

#include "gma/metric_number_box_model.h"

namespace vz {

class MetricNumberBox final : public QLineEdit {
public:
    using Event = std::function<void(MetricNumberBox&)>;

    explicit MetricNumberBox(QWidget* parent = nullptr);

    float value() const { return model_.value(); }
    void setValue(float millimetres);
    LengthUnit unit() const { return model_.unit(); }
    void setUnit(LengthUnit unit);
    // Maximum first: a maximum below the minimum (or a minimum above the
    // maximum) is ignored. Both 0: no range.
    void setMaxValue(double x) { model_.setMaxValue(x); }
    void setMinValue(double x) { model_.setMinValue(x); }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // A new length taken (changed by 0.1 mm or more, or any commit by Enter).
    Event onValidEntry;
    // A length outside the range; without it the box beeps and keeps the focus.
    Event onInvalidEntry;
    // After the commit of an Enter.
    Event onEnterPress;

    // Reads the typed text as leaving the box does.
    void commit(bool byEnter);
    // Commits only what was typed and not yet read (a form taking its fields).
    void commitTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showModel();
    void copySelection(bool cut);
    void deleteSelection();

    MetricNumberBoxModel model_;
    bool autoSelect_ = true;
    bool focusByClick_ = false;
};

}  // namespace vz
