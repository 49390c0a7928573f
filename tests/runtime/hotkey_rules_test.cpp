#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/hotkey_rules.h"

namespace {

using runtime::HotkeyService;
using Calls = std::vector<std::string>;

// The service's system calls as lines; registrations fail as told.
class FakeSystem final : public runtime::HotkeySystem {
public:
    Calls calls;
    std::vector<bool> registrations;  // the result of each RegisterHotKey, in turn; true once used up
    bool procedureRefused = false;

    bool ReplaceWindowProcedure(runtime::WindowHandle window) override {
        calls.push_back("replace procedure of " + std::to_string(window));
        return !procedureRefused;
    }
    bool RegisterHotKey(runtime::WindowHandle window, uint32_t id, uint32_t flags, uint32_t keyCode) override {
        calls.push_back("RegisterHotKey " + std::to_string(window) + " " + std::to_string(id) + " " +
                        std::to_string(flags) + " " + std::to_string(keyCode));
        const size_t turn = next_++;
        return turn < registrations.size() ? registrations[turn] : true;
    }
    void SendFeedback(runtime::WindowHandle label, uint32_t id) override {
        calls.push_back("feedback to " + std::to_string(label) + " " + std::to_string(id));
    }

private:
    size_t next_ = 0;
};

// Every attempt uses up the next identifier, refused or not; only the first
// attempt puts the procedure in front, whatever window later ones name; the
// label of the latest attempt is the one told.
TEST(HotkeyService, NumbersEveryAttemptAndReplacesTheProcedureOnce) {
    FakeSystem system;
    system.registrations = {false, true, false, true};
    HotkeyService service(system);
    EXPECT_EQ(service.RegisterGlobalHotkey(10, 20, 0, 116), 0);
    EXPECT_EQ(service.RegisterGlobalHotkey(10, 20, 0, 117), 33002);
    EXPECT_EQ(service.RegisterGlobalHotkey(11, 21, 1, 65), 0);
    EXPECT_EQ(service.RegisterGlobalHotkey(12, 22, 7, 66), 33004);
    EXPECT_EQ(system.calls, (Calls{
                                "replace procedure of 10",
                                "RegisterHotKey 10 33001 0 116",
                                "RegisterHotKey 10 33002 0 117",
                                "RegisterHotKey 11 33003 2 65",
                                "RegisterHotKey 12 33004 7 66",
                            }));
    EXPECT_EQ(service.Attempts(), 4u);
    EXPECT_EQ(service.LastId(), 33004u);
    EXPECT_EQ(service.TargetLabel(), 22u);
    EXPECT_TRUE(service.ProcedureInPlace());
}

// A procedure the system would not put in place is not in place: the next
// registration tries again.
TEST(HotkeyService, TriesTheProcedureAgainWhileItIsNotInPlace) {
    FakeSystem system;
    system.procedureRefused = true;
    HotkeyService service(system);
    service.RegisterGlobalHotkey(10, 20, 0, 116);
    EXPECT_FALSE(service.ProcedureInPlace());
    system.procedureRefused = false;
    service.RegisterGlobalHotkey(10, 20, 0, 117);
    service.RegisterGlobalHotkey(10, 20, 0, 118);
    EXPECT_EQ(system.calls, (Calls{
                                "replace procedure of 10",
                                "RegisterHotKey 10 33001 0 116",
                                "replace procedure of 10",
                                "RegisterHotKey 10 33002 0 117",
                                "RegisterHotKey 10 33003 0 118",
                            }));
}

TEST(HotkeyService, TurnsModifierCodesIntoTheSystemsFlags) {
    struct Case {
        int32_t code;
        uint32_t flags;
    };
    const Case cases[] = {
        {0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 1}, {5, 3}, {6, 5},  // none, Ctrl, Shift, both, Alt, ...
        {7, 7}, {8, 8}, {0x4000, 0x4000}, {-1, 0xFFFFFFFF},     // passed on as they are
    };
    for (const Case& c : cases) EXPECT_EQ(runtime::HotkeyModifierFlags(c.code), c.flags) << c.code;
}

// Only a hotkey message with an identifier handed out so far is told to the
// label, and only the identifier goes with it.
TEST(HotkeyService, TellsTheLabelOfItsOwnHotkeysOnly) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        bool told;
    };
    const Case cases[] = {
        {0x0312, 33000, false},  // below the first identifier
        {0x0312, 33001, true},
        {0x0312, 33002, true},   // the last one handed out
        {0x0312, 33003, false},  // one past it
        {0x0312, 1, false},
        {0x0100, 33001, false},  // not a hotkey message
    };
    FakeSystem system;
    system.registrations = {false, true};
    HotkeyService service(system);
    service.OnWindowMessage(0x0312, 33001);  // before any registration: nothing is ours
    service.RegisterGlobalHotkey(10, 20, 0, 116);
    service.RegisterGlobalHotkey(10, 20, 0, 117);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wParam);
        system.calls.clear();
        service.OnWindowMessage(c.message, c.wParam);
        EXPECT_EQ(system.calls, c.told ? Calls{"feedback to 20 " + std::to_string(c.wParam)} : Calls{});
    }
}

}  // namespace
