/*
 * Passes the process arguments to quilby::run and returns its result as the exit status.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { return quilby::run(argc, argv); }
