/*
 * Hands the command line to RunDesktop and returns its exit code.
 */
#include "shell/application.h"

int main(int argc, char** argv) {
  return kavlor::RunDesktop(argc, argv);
}
