# The capture provider put into a captured process, of the architecture
# being built, written into KORRIN_STAGE beside Korrin.exe: ESPI11.dll in
# the main build, ESPI11_32.dll or ESPI11_64.dll in the other architecture's
# sub-build (other_arch/), which Korrin's helper of that architecture puts
# into a program of it. It links nothing of ours but the portable pieces and
# the kit of code inside other programs (core/in_host.cpp, and the inline
# hooks with their decoder and trampolines).
function(korrin_capture_provider target output_name)
  set(dir ${KORRIN_SOURCE_DIR}/capture)
  set(kit ${KORRIN_SOURCE_DIR}/core)
  add_library(${target} SHARED ${dir}/provider_dll.cpp ${dir}/capture_wire.cpp ${dir}/tls_sockets.cpp
    ${kit}/in_host.cpp ${kit}/inline_hook.cpp ${kit}/x86_decoder.cpp ${kit}/trampoline.cpp)
  korrin_target(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output_name}
    RUNTIME_OUTPUT_DIRECTORY ${KORRIN_STAGE} LIBRARY_OUTPUT_DIRECTORY ${KORRIN_STAGE})
endfunction()
