// The names the document compiler writes into a document's generated source, declared once: the
// generator spells them from here, and the plugin's headers declare and reach what they name
// through the same macros. A name changed here changes both sides.
#pragma once

// The library's own type records the binding tables name (defined in cache/aotrecords.cpp).
#define ZE_OSTEL_VOID_META_TYPE ostelVoidMetaType
#define ZE_OSTEL_COMPONENT_POINTER_META_TYPE ostelComponentPointerMetaType

// What each generated document defines: its precompiled unit and the release of its table.
#define ZE_OSTEL_PRECOMPILED(Name) ostelPrecompiled_##Name
#define ZE_OSTEL_RELEASE_BINDING_TABLE(Name) ostelReleaseBindingTable_##Name

#define ZE_OSTEL_NAME_TEXT(...) ZE_OSTEL_NAME_TEXT_(__VA_ARGS__)
#define ZE_OSTEL_NAME_TEXT_(...) #__VA_ARGS__

namespace ZeOstel::AotNames {

// The header of the helpers, and the namespaces of the helpers and of the script arithmetic.
inline constexpr const char header[] = "ze/ostel/aot.h";
inline constexpr const char helpers[] = "ZeOstel::Aot::";
inline constexpr const char arithmetic[] = "ZeOstel::Script::";
// The macro that finds a host type by name, once per use site.
inline constexpr const char typeByName[] = "ZE_AOT_TYPE_BY_NAME";
inline constexpr const char voidMetaType[] = ZE_OSTEL_NAME_TEXT(ZE_OSTEL_VOID_META_TYPE);
inline constexpr const char componentPointerMetaType[] = ZE_OSTEL_NAME_TEXT(ZE_OSTEL_COMPONENT_POINTER_META_TYPE);
// Prefixes of the per-document symbols, the document's C++ name follows.
inline constexpr const char precompiledPrefix[] = ZE_OSTEL_NAME_TEXT(ZE_OSTEL_PRECOMPILED());
inline constexpr const char releaseBindingTablePrefix[] = ZE_OSTEL_NAME_TEXT(ZE_OSTEL_RELEASE_BINDING_TABLE());

} // namespace ZeOstel::AotNames
