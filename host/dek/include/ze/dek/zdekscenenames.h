// The names of the scene's declarations that the engine acts on: the types that declare them
// (an item's states, a state, a change of other objects' properties) spell them from here, so that
// the engine and the declarations cannot disagree.
#pragma once

namespace ZDekSceneNames {

// An object's list of its states, and the name of the state chosen.
inline constexpr char states[] = "states";
inline constexpr char state[] = "state";
// A state: its name, the condition that chooses it and the state it extends.
inline constexpr char stateName[] = "name";
inline constexpr char when[] = "when";
inline constexpr char extend[] = "extend";
// A change of properties: the object whose properties it sets.
inline constexpr char target[] = "target";
// Class info of a class whose bindings of names it does not declare are changes of other
// objects' properties: "true" for such a class and those derived from it.
inline constexpr char bindsOtherObjects[] = "DEK.BindsOtherObjects";

} // namespace ZDekSceneNames
