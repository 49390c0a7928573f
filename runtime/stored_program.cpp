/*
 * Resolves a unit's event to its handler by scanning the window's bindings in order, then the
 * program's handler table.
 */
#include "runtime/stored_program.h"

namespace runtime {

const HandlerEntry* BoundHandler(const StoredProgram& program, const WindowDescription& window, uint32_t unit,
                                 Event event) {
    for (const EventBinding& binding : window.bindings) {
        if (binding.unit != unit || binding.event != event) continue;
        // An identifier the table lacks falls through to the next matching binding.
        for (const HandlerEntry& handler : program.handlers)
            if (handler.id == binding.handler) return &handler;
    }
    return nullptr;
}

}  // namespace runtime
