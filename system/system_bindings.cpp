#include "system/system_bindings.h"

#include "system/console.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

constexpr RoutineBinding kConsoleBindings[] = {
    {245, kC, SetReturnCodeRoutine, Routine()},
    {245, kN, ReturnCodeNumber, Routine()},
    {576, kC, ConsoleModeRoutine, Routine()},
    {576, kL, ConsoleModeIsOn, Routine()},
    {577, kC, ConsoleWriteRoutine, Routine()},
    {578, kT, ConsoleReadRoutine, Routine()},
    {579, kC, ConsoleErrorRoutine, Routine()},
    {582, kC, RunProgramRoutine, Routine()},
    {583, kC, RunProgramWaitRoutine, Routine()},
    {583, kN, RunProgramWaitNumber, Routine()},
};

}  // namespace

std::span<const RoutineBinding> ConsoleBindings() { return kConsoleBindings; }

}  // namespace kolvo
