#pragma once
// Small pieces the record pane and the data field pane share.
#include "core/platform/win_types.h"

#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

// Calls onActivate(true) when the keyboard focus moves into view from another control of the same
// window, and onActivate(false) when it leaves view for one; a dialog or box taking the focus
// changes nothing. This is when a pane of a mailing window becomes, or stops being, the active one.
void watchViewActivation(QWidget* view, std::function<void(bool active)> onActivate);

// Registers each control with the numbered tip text at the main frame's tool-tip control, switched
// on or off as the main frame says; without a main frame the controls just get their tips.
void addViewToolTips(std::initializer_list<std::pair<QWidget*, UINT>> tools);

// Gives each label a bold (weight 700) copy of font of.
void makeLabelsBold(const QWidget* of, std::initializer_list<QWidget*> labels);
