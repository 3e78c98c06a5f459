// The built-in swatch list, measured.
#include "profiles/builtin_swatch_list.h"

#include "profiles/virtual_printer.h"

namespace vz {

// Measures the built-in swatches in place, all on one virtual printer, so the list keeps its order
// and entry count.
std::vector<SwatchLine> builtinSwatchList() {
    const VirtualPrinter printer(VirtualInkSet::CmykOrGr);
    std::vector<SwatchLine> list = builtinSwatchInks();
    for (SwatchLine& swatch : list) swatch = measureSwatch(printer, swatch);
    return list;
}

}  // namespace vz
