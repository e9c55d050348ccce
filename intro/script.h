// The intro: a fixed script from the first fade to the exit.
#pragma once

namespace intro {

// The main program, run by the run time after start-up.
void RunScript();

}  // namespace intro
