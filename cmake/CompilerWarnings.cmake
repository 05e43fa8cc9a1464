# Our own targets' warnings, kept to themselves: a target that links the core does not inherit
# them, and GoogleTest built from source in the Windows tree is not ours to make warning-free.
option(BFDESKCAST_WERROR "Treat compiler warnings in our own targets as errors" OFF)

function(bfdeskcast_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE
            $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU,Clang>>:-Wall -Wextra>
            $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${BFDESKCAST_WERROR}>>:-Werror>)
    endforeach()
endfunction()
