# The compiler settings of every target of ours, shared by the main build and
# the sub-build of the other architecture's pieces (other_arch/).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The source tree's root: includes are written from it ("spy/...").
get_filename_component(KORRIN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Source files are UTF-8; every narrow literal reaches the programs as GBK.
  set(KORRIN_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
  set(KORRIN_WARNING_FLAGS -Wall -Wextra -Wpedantic -Werror)
  add_link_options(-static -static-libgcc -static-libstdc++)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Doubles are computed in double precision, as on x86_64: the x87 unit's
    # 80-bit registers would round some results differently (29 of 100 bytes
    # is 28 percent only when divide-then-multiply really is in doubles).
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
elseif(MSVC)
  set(KORRIN_CHARSET_FLAGS /source-charset:utf-8 /execution-charset:.936)
  set(KORRIN_WARNING_FLAGS /W4 /WX /permissive-)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # MSVC's default for x86 since 2012, said out loud: SSE2 double arithmetic.
    add_compile_options(/arch:SSE2)
  endif()
endif()

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)

# Our own targets get the warnings and the character set; third-party code
# (GoogleTest) is built with its own settings.
function(korrin_target target)
  target_compile_options(${target} PRIVATE ${KORRIN_WARNING_FLAGS} ${KORRIN_CHARSET_FLAGS})
  target_include_directories(${target} PUBLIC ${KORRIN_SOURCE_DIR})
endfunction()

