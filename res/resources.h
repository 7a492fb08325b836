// The program's resources as data: the two dialog templates, the combo boxes' initial items,
// the accelerator table, the string table, and where the pictures are.
#pragma once

#include <string_view>
#include <vector>

#include "res/initial_data.h"
#include "res/resource_ids.h"
#include "res/template_types.h"

namespace orvane {

const DialogTemplate& MainDialogTemplate();   // IDD_ORVANE_DIALOG
const DialogTemplate& AboutDialogTemplate();  // IDD_ABOUTBOX


// IDR_ACCELERATOR: F1 -> ID_ACCEL_READ, F2 -> ID_ACCEL_WRITE.
const std::vector<Accelerator>& AcceleratorTable();

// The string table (UTF-8); empty for an unknown id.
std::string_view LoadResourceString(int id);

// Registers the compiled-in pictures with Qt's resource system; call once before loading
// them (idempotent).
void RegisterResourceData();

// Qt resource paths of the banner (IDB_BANNER) and the icon images (IDR_MAINFRAME).
inline constexpr const char* kBannerResource = ":/orvane/banner.bmp";
inline constexpr const char* kIconResources[] = {
    ":/orvane/icon_16.png", ":/orvane/icon_32.png", ":/orvane/icon_48.png",
    ":/orvane/icon_256.png"};

}  // namespace orvane
