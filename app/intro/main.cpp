// intro: runs the intro on a simulated PC, in a window with sound or headless.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/intro/intro_command.h"
#include "app/intro/run.h"

int main(int argc, char** argv) {
    try {
        return app::RunIntroCommand(std::vector<std::string_view>(argv + 1, argv + argc), "intro");
    } catch (const std::exception& e) {
        std::cerr << "intro: " << e.what() << '\n';
        return app::kStatusFailed;
    }
}
