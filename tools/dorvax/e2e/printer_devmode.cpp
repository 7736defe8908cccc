#include "printer_devmode.h"

#include "model_host.h"
#include <dorvax/package_printers.h>

#include <settings/field_layout.h>

#include <algorithm>
#include <cstring>

namespace dorvax::e2e {

std::vector<BYTE> printerDevmode(const std::u16string& printer, const std::vector<PrivateSetting>& sets) {
    const int model = packageModelIndex(printer);
    if (model < 0) return {};
    ModelHost host(model);
    std::vector<BYTE> devmode = host.defaults();
    if (devmode.size() < sizeof(DEVMODEW)) return {};
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    devmode.resize(std::min<std::size_t>(devmode.size(), dm->dmSize + dm->dmDriverExtra));
    std::memcpy(reinterpret_cast<DEVMODEW*>(devmode.data())->dmDeviceName, printer.c_str(),
                std::min<std::size_t>(printer.size() + 1, CCHDEVICENAME) * sizeof(WCHAR));
    for (const auto& [offset, value] : sets)
        if (offset + 4 <= devmode.size()) std::memcpy(devmode.data() + offset, &value, 4);
    return devmode;
}

}  // namespace dorvax::e2e
