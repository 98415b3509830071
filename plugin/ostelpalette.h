#pragma once

class ZTavoTheme;

// Builds the style's palette and stores it as the theme's system palette.
void initializeOstelPalette(ZTavoTheme *theme);
