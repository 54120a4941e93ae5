# The message log's library put into the logged window's process, of the
# architecture being built (MsgLog32.dll or MsgLog64.dll), written into
# KORRIN_STAGE beside Korrin.exe. It links nothing of ours but the entry
# format and the kit of code inside other programs (core/in_host.cpp, and
# the inline hooks with their decoder and trampolines). Used by the main
# build and by the other architecture's sub-build.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KORRIN_ARCH_BITS 64)
else()
  set(KORRIN_ARCH_BITS 32)
endif()
# Its sources, also for the tests' build of it moved elsewhere.
set(KORRIN_MSGLOG_SOURCES ${KORRIN_SOURCE_DIR}/spy/message_hook_dll.cpp ${KORRIN_SOURCE_DIR}/spy/message_log_wire.cpp
  ${KORRIN_SOURCE_DIR}/core/in_host.cpp ${KORRIN_SOURCE_DIR}/core/inline_hook.cpp
  ${KORRIN_SOURCE_DIR}/core/x86_decoder.cpp ${KORRIN_SOURCE_DIR}/core/trampoline.cpp)
add_library(MsgLog SHARED ${KORRIN_MSGLOG_SOURCES})
korrin_target(MsgLog)
set_target_properties(MsgLog PROPERTIES PREFIX "" OUTPUT_NAME MsgLog${KORRIN_ARCH_BITS}
  RUNTIME_OUTPUT_DIRECTORY ${KORRIN_STAGE} LIBRARY_OUTPUT_DIRECTORY ${KORRIN_STAGE})
# Its exports are found by their plain names, as a 64-bit build has them.
if(NOT MSVC AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_link_options(MsgLog PRIVATE -Wl,--kill-at)
endif()
