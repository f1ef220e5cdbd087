# Runs the runtime-error driver and checks the console error handler's block, streams and exit code.
#   -DDRIVER=<runtime_error_driver>  -DMODE=raise|formula  -DOUTDIR=<scratch directory>
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/StreamBytes.cmake)

run_capturing(driver "${OUTDIR}" "${DRIVER}" "${MODE}")

if(NOT driver_rc STREQUAL "1")
  message(FATAL_ERROR "exit code ${driver_rc}, expected 1\nstdout:\n${driver_out_text}\nstderr:\n${driver_err_text}")
endif()
# Output written before the fault survives; no summary line follows it.
bytes_of_text(before "FAIL antes del error\r\n")
if(NOT driver_out STREQUAL before)
  message(FATAL_ERROR "unexpected stdout:\n${driver_out_text}")
endif()

bytes_of_text(block "\r\nERROR CORVANE NO INTERACTIVO\r\nSubSystem: BASE\r\nSubCode:       1075\r\nDescription: Argument error\r\nOperation: >\r\nStack:\r\n")
string(LENGTH "${block}" blockLength)
string(SUBSTRING "${driver_err}" 0 ${blockLength} head)
if(NOT head STREQUAL block)
  message(FATAL_ERROR "unexpected error block:\n${driver_err_text}")
endif()

# An optional stack section may follow: "  n: NAME(line)" lines ended by CR LF, innermost call first.
string(SUBSTRING "${driver_err}" ${blockLength} -1 stack)
bytes_of_text(crlf "\r\n")
string(REPLACE "${crlf}" "" withoutCrlf "${stack}")
bytes_of_text(lf "\n")
bytes_of_text(cr "\r")
if(withoutCrlf MATCHES "${lf}" OR withoutCrlf MATCHES "${cr}")
  message(FATAL_ERROR "stack lines must end with CR LF:\n${driver_err_text}")
endif()
# The readable text has lost its carriage returns, so its lines end with a bare line feed here.
string(FIND "${driver_err_text}" "Stack:\n" stackAt)
math(EXPR stackTextStart "${stackAt} + 7")
string(SUBSTRING "${driver_err_text}" ${stackTextStart} -1 stackText)
string(REGEX REPLACE "  [0-9]+: [^\n]+\\([0-9]+\\)\n" "" rest "${stackText}")
if(NOT rest STREQUAL "")
  message(FATAL_ERROR "unexpected text after Stack:\n${stackText}")
endif()
message(STATUS "console error block as expected")
