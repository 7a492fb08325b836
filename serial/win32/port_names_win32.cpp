// COM names on Windows: COMn is the device itself (\\.\COMn), for any n from 1 to 255 and in
// any case ("com57" is COM57); the window's list offers COM1 to COM50. The list of ports comes
// from the system: the registry's SERIALCOMM map (every serial port the drivers have
// registered), with what SetupAPI knows of each (friendly name, instance id, USB ids).
#include <windows.h>
#include <setupapi.h>

#include <cctype>
#include <map>

#include "serial/com_name.h"
#include "serial/port_names.h"

namespace orvane {
namespace {

// "FTDIBUS\\VID_0403+PID_6001+A10K1234A\\0000" or "USB\\VID_10C4&PID_EA60\\0001": the USB
// vendor and product ids, and the serial number where the id carries one.
void ReadUsbIds(const std::string& instance, BridgeIdentity& identity) {
    // The four hex digits after "VID_" or "PID_", in lower case as Linux shows them.
    auto idAfter = [&instance](const char* key) {
        const size_t at = instance.find(key);
        std::string id = at == std::string::npos ? std::string() : instance.substr(at + 4, 4);
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return id;
    };
    identity.vendorId = idAfter("VID_");
    identity.productId = idAfter("PID_");
    const size_t plus = instance.find('+', instance.find("PID_") + 1);
    if (instance.rfind("FTDIBUS", 0) == 0 && plus != std::string::npos) {
        const size_t end = instance.find('\\', plus);
        identity.serial =
            instance.substr(plus + 1, end == std::string::npos ? end : end - plus - 1);
    }
}

// COM number -> what SetupAPI knows of the present ports: friendly name ("USB Serial Port
// (COM3)"), device instance id, and the USB ids and serial number read from that id.
std::map<int, BridgeIdentity> Identities() {
    std::map<int, BridgeIdentity> identities;
    static const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE,
                                     {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    const HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return identities;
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
        const auto number = read == ERROR_SUCCESS ? ComNameNumber(portName) : std::nullopt;
        if (!number) continue;
        BridgeIdentity identity;
        char text[512] = {};
        if (SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(text), sizeof text - 1,
                                              nullptr)) {
            identity.friendlyName = text;
        }
        char instance[512] = {};
        if (SetupDiGetDeviceInstanceIdA(devices, &device, instance, sizeof instance - 1,
                                        nullptr)) {
            identity.instanceId = instance;
            ReadUsbIds(instance, identity);
        }
        identities[*number] = identity;
    }
    SetupDiDestroyDeviceInfoList(devices);
    return identities;
}

}  // namespace

std::vector<PortMapping> ListPortMappings(const PortSystem&) {
    // Every port the drivers registered, COM ports in number order, any other names after.
    std::map<int, PortMapping> byNumber;
    std::map<std::string, PortMapping> others;
    HKEY map = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                      &map) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char valueName[256] = {};
            char data[64] = {};
            DWORD nameSize = sizeof valueName - 1;
            DWORD dataSize = sizeof data - 1;
            DWORD type = 0;
            const LONG got = RegEnumValueA(map, i, valueName, &nameSize, nullptr, &type,
                                           reinterpret_cast<BYTE*>(data), &dataSize);
            if (got == ERROR_NO_MORE_ITEMS) break;
            if (got != ERROR_SUCCESS || type != REG_SZ || data[0] == 0) continue;
            PortMapping mapping{data, "\\\\.\\" + std::string(data), "", false, {}};
            if (const auto number = ComNameNumber(data)) {
                byNumber[*number] = std::move(mapping);
            } else {
                others[data] = std::move(mapping);
            }
        }
        RegCloseKey(map);
    }
    for (const auto& [number, identity] : Identities()) {
        auto& mapping = byNumber[number];
        if (mapping.name.empty()) {
            mapping.name = "COM" + std::to_string(number);
            mapping.devicePath = "\\\\.\\" + mapping.name;
        }
        mapping.description = identity.friendlyName;
        mapping.identity = identity;
    }
    std::vector<PortMapping> mappings;
    for (auto& [number, mapping] : byNumber) mappings.push_back(std::move(mapping));
    for (auto& [name, mapping] : others) mappings.push_back(std::move(mapping));
    return mappings;
}

std::optional<std::string> ResolvePortName(std::string_view nameOrPath, const PortSystem&) {
    std::string_view name = nameOrPath;
    if (name.rfind("\\\\.\\", 0) == 0) name.remove_prefix(4);
    if (const auto number = ComNameNumber(name)) {
        return "\\\\.\\COM" + std::to_string(*number);
    }
    if (nameOrPath.rfind("\\\\.\\", 0) == 0) {
        return std::string(nameOrPath);  // another device name, used as it is
    }
    return std::nullopt;
}

BridgeIdentity IdentifyDevice(const std::string& devicePath, const PortSystem& system) {
    for (const PortMapping& mapping : ListPortMappings(system)) {
        if (mapping.devicePath == devicePath) return mapping.identity;
    }
    return {};
}

bool IsComName(std::string_view name) { return ComNameNumber(name).has_value(); }

std::string PortKey(std::string_view nameOrPath, const PortSystem& system) {
    std::string key(ResolvePortName(nameOrPath, system).value_or(std::string(nameOrPath)));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace orvane
