#pragma once
// What a program hands the runtime when it starts: its window descriptions
// and the routines that their event bindings name.

#include <cstdint>
#include <span>

#include "runtime/window_description.h"

namespace runtime {

using PlainHandler = void (*)();
using FeedbackHandler = void (*)(int32_t first, int32_t second);

// One handler of the program; exactly one of the two routines is set.
struct HandlerEntry {
    HandlerId id = 0;
    PlainHandler plain = nullptr;
    FeedbackHandler feedback = nullptr;
};

struct StoredProgram {
    std::span<const WindowDescription* const> windows;
    std::span<const HandlerEntry> handlers;
};

// The handler that a unit's event runs: the first binding of that unit and
// event whose identifier the table holds. Null: the event stays unbound.
const HandlerEntry* BoundHandler(const StoredProgram& program, const WindowDescription& window, uint32_t unit,
                                 Event event);

// The handler each event of a unit runs, resolved when the window is built.
class BoundEvents {
public:
    void Bind(const StoredProgram& program, const WindowDescription& window, uint32_t unit) {
        for (int kind = 0; kind < kEventKinds; ++kind)
            handlers_[kind] = BoundHandler(program, window, unit, static_cast<Event>(kind));
    }
    const HandlerEntry* operator[](Event event) const { return handlers_[static_cast<int>(event)]; }

private:
    const HandlerEntry* handlers_[kEventKinds] = {};
};

}  // namespace runtime
