// The desktop program Qorv.
#include "gui/main/ProgramBody.h"

int main(int argc, char** argv) {
    return qorv::RunDesktopProgram(argc, argv);
}
