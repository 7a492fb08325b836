// The style of controls built from templates: the application's style, with two rules for the
// dialog's controls that Qt's styles do not follow by default.
//   - A drop-down list shows the rows its template height allows, with a scroll bar, instead
//     of dropping the whole list over the screen (SH_ComboBox_Popup off).
//   - A progress bar never repaints synchronously when its value changes (a chunk wider than
//     any bar); platform/qt/smooth_progress_bar.h paints it from the event loop instead.
// User-interface thread.
//
// A program makes it the application's style once, right after its QApplication and before
// any widget (UseTemplateStyleForApplication): every control then has it from its creation.
// Where a program has not (tests, tools), a control gets it on its own (ApplyTemplateStyle),
// which costs a style change: for a drop-down list that builds its list view at once.
#pragma once

class QStyle;
class QWidget;

namespace orvane {

// Makes a new instance the application's style; QApplication owns it from then on.
void UseTemplateStyleForApplication();

// Gives `widget` the template style unless the style it has already follows it.
void ApplyTemplateStyle(QWidget& widget);

}  // namespace orvane
