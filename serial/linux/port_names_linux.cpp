// COM name resolution from sysfs (/sys/class/tty) and the environment.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "serial/com_name.h"
#include "serial/port_names.h"

namespace orvane {
namespace fs = std::filesystem;
namespace {

// The family number is both the index into kFamilies and the first sort key, so reordering the
// families would change which COM number a device gets.
struct TtyDevice {
    int family;  // 0 ttyS, 1 ttyUSB, 2 ttyACM
    int number;
    std::string name;
};

// Accepts the text only if from_chars consumes all of it: "12" gives 12, while "1a", an empty text
// or a number too large for int gives nullopt.
std::optional<int> ParseNumber(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<TtyDevice> ParseTtyName(const std::string& name) {
    static constexpr std::string_view kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
    for (int family = 0; family < 3; ++family) {
        const std::string_view prefix = kFamilies[family];
        // A matching prefix is not enough, the rest must be a number too: "ttyUSB3" gives family
        // 1, number 3, while "ttySAC0" starts with "ttyS" but fails on "AC0" and ends as nullopt.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            if (auto number = ParseNumber(std::string_view(name).substr(prefix.size()))) {
                return TtyDevice{family, *number, name};
            }
        }
    }
    return std::nullopt;
}

// A file that cannot be opened or is empty gives an empty string, not an error.
std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// An 8250 port that the kernel registered without hardware reports type 0 (unknown).
bool IsPhantomUart(const fs::path& ttyDir, const TtyDevice& device) {
    if (device.family != 0) {
        return false;
    }
    std::error_code ec;
    // Without a type file there is no evidence against the port, so it is kept.
    if (!fs::exists(ttyDir / "type", ec)) {
        return false;
    }
    return ReadFirstLine(ttyDir / "type") == "0";
}

std::vector<TtyDevice> SerialDevices(const PortSystem& system) {
    std::vector<TtyDevice> devices;
    std::error_code ec;
    const fs::path classDir = fs::path(system.sysRoot) / "class" / "tty";
    // With the error code overload a missing class directory gives an empty range instead of an
    // exception, and so an empty list.
    for (const auto& entry : fs::directory_iterator(classDir, ec)) {
        auto device = ParseTtyName(entry.path().filename().string());
        if (!device || IsPhantomUart(entry.path(), *device)) {
            continue;
        }
        devices.push_back(*device);
    }
    // Directory order is unspecified, and ListPortMappings hands out COM numbers in this order.
    // Comparing numbers rather than names puts ttyUSB2 before ttyUSB10.
    std::sort(devices.begin(), devices.end(), [](const TtyDevice& a, const TtyDevice& b) {
        return a.family != b.family ? a.family < b.family : a.number < b.number;
    });
    return devices;
}

// The /dev/serial/by-id link that names this tty, if udev made one: it stays the same
// whichever USB socket the bridge is plugged into.
std::string ByIdPath(const PortSystem& system, const std::string& ttyName) {
    std::error_code ec;
    const fs::path byId = fs::path(system.devRoot) / "serial" / "by-id";
    const fs::path target = fs::weakly_canonical(fs::path(system.devRoot) / ttyName, ec);
    for (const auto& entry : fs::directory_iterator(byId, ec)) {
        std::error_code linkEc;
        fs::path linked = fs::read_symlink(entry.path(), linkEc);
        if (linkEc) continue;
        // udev writes these links relative to their own directory: "../../ttyUSB0" in
        // /dev/serial/by-id becomes /dev/ttyUSB0 once joined and normalized.
        if (linked.is_relative()) linked = entry.path().parent_path() / linked;
        if (fs::weakly_canonical(linked.lexically_normal(), linkEc) == target && !linkEc) {
            return entry.path().string();
        }
    }
    return {};
}

// What the system knows of the device: for a USB bridge the ids, names and serial number of
// the USB device it hangs from; for a ttyS that it is built in; the by-id path when udev made
// one.
BridgeIdentity Identify(const PortSystem& system, const TtyDevice& device) {
    BridgeIdentity identity;
    identity.builtIn = device.family == 0;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(system.sysRoot, ec);
    const fs::path deviceLink =
        fs::path(system.sysRoot) / "class" / "tty" / device.name / "device";
    // Walk up from the tty's device to the USB device that carries the names and ids.
    fs::path dir = fs::canonical(deviceLink, ec);
    // The walk ends at the sysfs root or at the file system root, whose parent_path is itself and
    // would otherwise loop for ever. A device link that does not resolve sets ec and skips the
    // walk, leaving the USB fields empty.
    for (; !ec && !dir.empty() && dir != root && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", ec)) {
            auto field = [&dir](const char* name) {
                // Manufacturer, product and serial are optional in USB descriptors, so a missing
                // file simply leaves its field empty.
                std::error_code missing;
                return fs::exists(dir / name, missing) ? ReadFirstLine(dir / name) : std::string();
            };
            identity.vendorId = field("idVendor");
            identity.productId = field("idProduct");
            identity.manufacturer = field("manufacturer");
            identity.product = field("product");
            identity.serial = field("serial");
            // Stop at the nearest match: the hubs further up have an idVendor of their own and
            // would overwrite the bridge's identity.
            break;
        }
    }
    identity.byIdPath = ByIdPath(system, device.name);
    return identity;
}

// The identity in one line for a technician: "built-in serial port", or the maker and product
// names (the ids when the names are missing) and the serial number; then the by-id path.
std::string Describe(const BridgeIdentity& identity) {
    std::vector<std::string> parts;
    if (identity.builtIn) {
        parts.emplace_back("built-in serial port");
    }
    if (!identity.vendorId.empty()) {
        std::string names = identity.manufacturer;
        if (!identity.product.empty()) names += (names.empty() ? "" : " ") + identity.product;
        // With neither name present, ids 1234 and 5678 give "USB device 1234:5678".
        parts.push_back(!names.empty() ? names
                                       : "USB device " + identity.vendorId + ":" +
                                             identity.productId);
        if (!identity.serial.empty()) parts.push_back("serial " + identity.serial);
    }
    if (!identity.byIdPath.empty()) parts.push_back(identity.byIdPath);
    std::string description;
    for (const std::string& part : parts) {
        description += description.empty() ? part : "; " + part;
    }
    return description;
}

// A getEnv set in the PortSystem replaces the process environment entirely; there is no fallback
// from one to the other.
const char* GetEnv(const PortSystem& system, const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the programs sets the environment
    return system.getEnv ? system.getEnv(name) : std::getenv(name);
}

}  // namespace

// Works in two passes. Overrides from ORVANE_COM<n> claim their numbers first, then the detected
// devices fill the free numbers from 1 upwards in sorted order. With ttyS0, ttyUSB0 and ttyUSB1
// present and ORVANE_COM1=/dev/ttyUSB0, COM1 is ttyUSB0, COM2 is ttyS0 and COM3 is ttyUSB1.
std::vector<PortMapping> ListPortMappings(const PortSystem& system) {
    // Indexed directly by COM number, so slot 0 exists but stays empty.
    std::vector<PortMapping> byNumber(kComNumberMax + 1);
    std::set<std::string> overriddenPaths;
    for (int n = 1; n <= kComNumberMax; ++n) {
        const std::string var = "ORVANE_COM" + std::to_string(n);
        // A variable set to an empty text counts as not set.
        if (const char* value = GetEnv(system, var.c_str()); value != nullptr && *value != 0) {
            byNumber[static_cast<size_t>(n)] = {"COM" + std::to_string(n), value, "", true, {}};
            std::error_code ec;
            // The mapping keeps the path as the user wrote it; the resolved form serves only for
            // comparison, so that an override through a by-id link still matches its /dev/ttyUSB
            // device below.
            const fs::path real = fs::weakly_canonical(value, ec);
            overriddenPaths.insert(ec ? std::string(value) : real.string());
        }
    }
    int next = 1;
    for (const TtyDevice& device : SerialDevices(system)) {
        const std::string path = (fs::path(system.devRoot) / device.name).string();
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(path, ec);
        // A device that an override already names gets no second COM name and uses up no number.
        if (overriddenPaths.count(ec ? path : real.string()) != 0) {
            continue;
        }
        while (next <= kComNumberMax && byNumber[static_cast<size_t>(next)].overridden) {
            ++next;
        }
        // All numbers are taken, so the devices left over get no COM name; they can still be
        // reached by path.
        if (next > kComNumberMax) {
            break;
        }
        BridgeIdentity identity = Identify(system, device);
        std::string description = Describe(identity);
        byNumber[static_cast<size_t>(next)] = {"COM" + std::to_string(next), path,
                                               std::move(description), false,
                                               std::move(identity)};
        ++next;
    }
    std::vector<PortMapping> mappings;
    for (PortMapping& mapping : byNumber) {
        // An empty path marks a number that nobody claimed. The result is therefore in ascending
        // COM order but may have gaps, so its index is not the COM number.
        if (!mapping.devicePath.empty()) {
            mappings.push_back(std::move(mapping));
        }
    }
    return mappings;
}

std::optional<std::string> ResolvePortName(std::string_view nameOrPath,
                                           const PortSystem& system) {
    // An absolute path is passed through as it is, without a check that it exists or is a serial
    // device.
    if (!nameOrPath.empty() && nameOrPath.front() == '/') {
        return std::string(nameOrPath);
    }
    if (!ComNameNumber(nameOrPath)) {
        return std::nullopt;
    }
    const std::string name = CanonicalComName(nameOrPath);
    // The mappings are built afresh on each call, so the same COM name can resolve to another
    // device after one is plugged in or removed, unless an override fixes it.
    for (const PortMapping& mapping : ListPortMappings(system)) {
        if (mapping.name == name) {
            return mapping.devicePath;
        }
    }
    return std::nullopt;
}

// Both sides are resolved through symlinks before the comparison, so a by-id link finds its tty. A
// path that matches no listed device, such as a pseudo-terminal, gives an empty identity.
BridgeIdentity IdentifyDevice(const std::string& devicePath, const PortSystem& system) {
    std::error_code ec;
    const fs::path wanted = fs::weakly_canonical(devicePath, ec);
    if (ec) return {};
    // The ttys themselves, not only the COM names: an override (or a path given directly) may
    // name a device that no COM name lists.
    for (const TtyDevice& device : SerialDevices(system)) {
        std::error_code deviceEc;
        const fs::path path = fs::weakly_canonical(fs::path(system.devRoot) / device.name,
                                                   deviceEc);
        if (!deviceEc && path == wanted) {
            return Identify(system, device);
        }
    }
    return {};
}

bool IsComName(std::string_view name) { return ComNameNumber(name).has_value(); }

// Gives different spellings of one port the same key: a COM name, its /dev path and a by-id link
// all end at the resolved device path. A name that resolves to no device falls back to its
// canonical COM form.
std::string PortKey(std::string_view nameOrPath, const PortSystem& system) {
    const std::optional<std::string> path = ResolvePortName(nameOrPath, system);
    if (!path) return CanonicalComName(nameOrPath);
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*path, ec);
    return ec ? *path : real.string();
}

}  // namespace orvane
