// COM names on Windows: COMn is the device itself (\\.\COMn). The list of ports comes from the
// system: the registry's SERIALCOMM map (every serial port the drivers have registered), with
// each port's friendly name from SetupAPI where the Ports class lists it.
#include <windows.h>
#include <setupapi.h>

#include <cctype>
#include <charconv>
#include <map>

#include "serial/port_names.h"

namespace orvane {
namespace {

std::optional<int> ComNumber(std::string_view name) {
    if (name.size() < 4 || name.substr(0, 3) != "COM" || name[3] == '0') {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), value);
    if (ec != std::errc{} || end != name.data() + name.size() || value < 1 ||
        value > kComNameCount) {
        return std::nullopt;
    }
    return value;
}

// COM number -> friendly name ("USB Serial Port (COM3)") of the present ports.
std::map<int, std::string> FriendlyNames() {
    std::map<int, std::string> names;
    static const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE,
                                     {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    const HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return names;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        char portName[32] = {};
        const HKEY key =
            SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        DWORD size = sizeof portName - 1;
        const LONG read = RegQueryValueExA(key, "PortName", nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(portName), &size);
        RegCloseKey(key);
        const auto number = read == ERROR_SUCCESS ? ComNumber(portName) : std::nullopt;
        if (!number) continue;
        char friendly[256] = {};
        if (SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(friendly),
                                              sizeof friendly - 1, nullptr)) {
            names[*number] = friendly;
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

}  // namespace

std::vector<PortMapping> ListPortMappings(const PortSystem&) {
    std::map<int, PortMapping> byNumber;
    HKEY map = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                      &map) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char valueName[256] = {};
            char data[64] = {};
            DWORD nameSize = sizeof valueName - 1;
            DWORD dataSize = sizeof data - 1;
            DWORD type = 0;
            if (RegEnumValueA(map, i, valueName, &nameSize, nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
                break;
            }
            if (type != REG_SZ) continue;
            if (const auto number = ComNumber(data)) {
                byNumber[*number] = {data, "\\\\.\\" + std::string(data), "", false, {}};
            }
        }
        RegCloseKey(map);
    }
    for (const auto& [number, friendly] : FriendlyNames()) {
        auto& mapping = byNumber[number];
        if (mapping.name.empty()) {
            mapping.name = "COM" + std::to_string(number);
            mapping.devicePath = "\\\\.\\" + mapping.name;
        }
        mapping.description = friendly;
        mapping.identity.friendlyName = friendly;
    }
    std::vector<PortMapping> mappings;
    for (auto& [number, mapping] : byNumber) mappings.push_back(std::move(mapping));
    return mappings;
}

std::optional<std::string> ResolvePortName(std::string_view nameOrPath, const PortSystem&) {
    if (nameOrPath.rfind("\\\\.\\", 0) == 0) {
        return std::string(nameOrPath);
    }
    if (!ComNumber(nameOrPath)) {
        return std::nullopt;
    }
    return "\\\\.\\" + std::string(nameOrPath);
}

BridgeIdentity IdentifyDevice(const std::string& devicePath, const PortSystem& system) {
    for (const PortMapping& mapping : ListPortMappings(system)) {
        if (mapping.devicePath == devicePath) return mapping.identity;
    }
    return {};
}

bool IsComName(std::string_view name) { return ComNumber(name).has_value(); }

std::string PortKey(std::string_view nameOrPath, const PortSystem& system) {
    std::string key(ResolvePortName(nameOrPath, system).value_or(std::string(nameOrPath)));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace orvane
