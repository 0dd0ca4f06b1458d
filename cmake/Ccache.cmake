# Use ccache for every compile when it is installed (must run before project()).
find_program(TOLLBELL_CCACHE ccache)
if(TOLLBELL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${TOLLBELL_CCACHE}" CACHE STRING "")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TOLLBELL_CCACHE}" CACHE STRING "")
endif()
