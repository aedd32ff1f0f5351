#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Locator.h"

namespace {

struct Service {
    int id = 0;
};
// Two locators of one type stay apart by their tags.
struct First {};
struct Second {};
using Located = engine::Locator<Service, First>;
using Other = engine::Locator<Service, Second>;

TEST(Locator, ABindingHoldsForItsScopeAndTheOneItCoveredComesBack) {
    Service outer{1}, inner{2};
    EXPECT_EQ(Located::currentOrNull(), nullptr);
    {
        Located::Binding a(&outer);
        EXPECT_EQ(Located::currentOrNull(), &outer);
        {
            Located::Binding b(&inner);
            EXPECT_EQ(Located::currentOrNull(), &inner);
            EXPECT_EQ(Other::currentOrNull(), nullptr);
        }
        EXPECT_EQ(Located::currentOrNull(), &outer);
        {
            Located::Binding none(nullptr);  // "nothing bound here"
            EXPECT_EQ(Located::currentOrNull(), nullptr);
        }
        EXPECT_EQ(Located::currentOrNull(), &outer);
    }
    EXPECT_EQ(Located::currentOrNull(), nullptr);
}

// A fixture's binding may go before one made later by an object it owns: the service
// in force is never one whose binding has gone.
TEST(Locator, ABindingThatGoesOutOfTurnTakesOnlyItselfOff) {
    Service a{1}, b{2}, c{3};
    std::optional<Located::Binding> first(std::in_place, &a);
    std::optional<Located::Binding> second(std::in_place, &b);
    std::optional<Located::Binding> third(std::in_place, &c);
    second.reset();
    EXPECT_EQ(Located::currentOrNull(), &c);
    third.reset();
    EXPECT_EQ(Located::currentOrNull(), &a);

    second.emplace(&b);
    first.reset();
    EXPECT_EQ(Located::currentOrNull(), &b);
    second.reset();
    EXPECT_EQ(Located::currentOrNull(), nullptr);
}

}  // namespace
