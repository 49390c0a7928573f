#include <gtest/gtest.h>

#include "runtime/stored_program.h"

namespace {

using runtime::Event;

void Plain() {}
void Feedback(int32_t, int32_t) {}

// The runtime knows the program's handlers only by identifier: an event is
// bound through the first of its bindings whose identifier the table holds.
TEST(BoundHandler, TakesTheFirstBindingThatTheHandlerTableAnswers) {
    constexpr uint32_t kWindowUnit = 0x100, kButton = 0x200, kLabel = 0x300;
    const runtime::HandlerEntry handlers[] = {{7, Plain, nullptr}, {8, nullptr, Feedback}, {9, Plain, nullptr}};
    const runtime::EventBinding bindings[] = {
        {kWindowUnit, Event::kCreated, 7},
        {kButton, Event::kClicked, 42},  // nothing answers 42
        {kButton, Event::kClicked, 9},
        {kButton, Event::kClicked, 7},   // a later binding of the same event loses
        {kLabel, Event::kFeedback, 8},
    };
    runtime::UnitDescription units[1];
    units[0].identifier = kWindowUnit;
    const runtime::WindowDescription window = {1, units, bindings};
    const runtime::WindowDescription* const windows[] = {&window};
    const runtime::StoredProgram program = {windows, handlers};

    EXPECT_EQ(runtime::BoundHandler(program, window, kWindowUnit, Event::kCreated), &handlers[0]);
    EXPECT_EQ(runtime::BoundHandler(program, window, kButton, Event::kClicked), &handlers[2]);
    EXPECT_EQ(runtime::BoundHandler(program, window, kLabel, Event::kFeedback), &handlers[1]);
    EXPECT_EQ(runtime::BoundHandler(program, window, kLabel, Event::kClicked), nullptr);
    EXPECT_EQ(runtime::BoundHandler(program, window, 0x999, Event::kPeriodic), nullptr);
}

}  // namespace
