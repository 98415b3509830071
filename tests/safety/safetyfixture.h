// The fixture documents of this area (fixtures/NAME.dek), loaded as an application's own
// documents composed of the style's controls (views::App).
#pragma once

#include "viewfixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace safety {

inline std::string fixture(const std::string &name) {
    std::ifstream in(std::string(ZE_SAFETY_FIXTURES) + "/" + name + ".dek", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << "no fixture " << name;
    return text.str();
}

} // namespace safety
