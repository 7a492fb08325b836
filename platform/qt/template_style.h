// The style of controls built from templates: the application's style, with two rules for the
// dialog's controls that Qt's styles do not follow by default.
//   - A drop-down list shows the rows its template height allows, with a scroll bar, instead
//     of dropping the whole list over the screen (SH_ComboBox_Popup off).
//   - A progress bar never repaints synchronously when its value changes (a chunk wider than
//     any bar); platform/qt/smooth_progress_bar.h paints it from the event loop instead.
// One instance for the program's life. User-interface thread.
#pragma once

class QStyle;

namespace orvane {

QStyle* TemplateStyle();

}  // namespace orvane
