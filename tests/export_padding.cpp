// A megabyte of code linked first into a build of the message log's
// library for the tests (tests/CMakeLists.txt, MsgLog_moved): every
// function of that build lies a megabyte further into its image than in
// the build Korrin ships, past the end of that build's whole image.
asm(".text\n"
    ".p2align 4\n"
    "korrin_test_export_padding:\n"
    "  .fill 1048576, 1, 0xCC\n");
