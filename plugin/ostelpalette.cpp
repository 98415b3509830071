/*
 * Fills a local palette by expanding ostelpalette.def into one setBrush call per entry, then
 * stores the finished palette in the theme.
 */
#include "ostelpalette.h"

#include "ze/tavo/ztavotheme.h"
#include "ze/zpalette.h"

void initializeOstelPalette(ZTavoTheme *theme) {
    ZPalette palette;
// The braces give each entry its own scope, so the repeated name brush does not clash.
#define ZE_OSTEL_PALETTE(group, role, argb)                                                            \
    {                                                                                                  \
        const ZBrush brush(ZColor::fromRgba(argb), ZBrush::SolidPattern);                              \
        palette.setBrush(ZPalette::group, ZPalette::role, brush);                                      \
    }
#include "ostelpalette.def"
#undef ZE_OSTEL_PALETTE
    theme->setPalette(ZTavoTheme::System, palette);
}
