// SPDX-License-Identifier: MIT
// The web page's screen names: plain class names read as the C++ runtime's demangler reads them,
// anything else passed on as it is.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/web/class_name.h"

struct ClassNameTopLevel {};
namespace class_name_outer {
struct Inner {};
namespace deeper {
struct Innermost12 {};
}  // namespace deeper
}  // namespace class_name_outer
namespace {
struct Hidden {};
}  // namespace
template <typename T>
struct ClassNameHolder {};

namespace {

std::string demangled(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = status == 0 && out ? out : name;
    std::free(out);
    return s;
}

TEST(WebClassName, PlainClassNamesReadAsTheDemanglerReadsThem) {
    for (const char* name : {typeid(ClassNameTopLevel).name(), typeid(class_name_outer::Inner).name(),
                             typeid(class_name_outer::deeper::Innermost12).name(), typeid(Hidden).name()})
        EXPECT_EQ(web::className(name), demangled(name)) << name;
    EXPECT_EQ(web::className(typeid(class_name_outer::deeper::Innermost12).name()),
              "class_name_outer::deeper::Innermost12");
}

TEST(WebClassName, OtherNamesComeBackAsTheyAre) {
    struct Local {};
    const std::vector<std::string> names = {
        typeid(ClassNameHolder<int>).name(),      // a template
        typeid(class_name_outer::Inner*).name(),  // not a class
        typeid(Local).name(),                     // a class inside a function
        "",
        "N5outer",
        "N5outerE",
        "99",
        "0a",
        "3abcd",
    };
    for (const auto& n : names) EXPECT_EQ(web::className(n.c_str()), n) << n;
    EXPECT_EQ(web::className(nullptr), "");
}

}  // namespace
