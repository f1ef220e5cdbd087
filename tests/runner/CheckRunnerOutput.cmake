# Runs the acceptance runner and checks its output contract.
#   -DRUNNER=<runner>  -DWORKDIR=<repository root>  -DOUTDIR=<scratch directory>
#   -DEXPECT=consistent  the exit code equals the number of "FAIL " lines and the summary line (CRLF) is last
#   -DEXPECT=all_pass    exit code 0 and exactly the single line "TEvaluadorFormulas Corvane OK" + CRLF
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/StreamBytes.cmake)

run_capturing(runner "${WORKDIR}" "${RUNNER}")

if(NOT runner_rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "runner did not exit normally: ${runner_rc}\nstderr:\n${runner_err_text}")
endif()
if(NOT runner_err STREQUAL "")
  message(FATAL_ERROR "runner wrote to stderr:\n${runner_err_text}")
endif()

if(EXPECT STREQUAL "all_pass")
  bytes_of_text(ok "TEvaluadorFormulas Corvane OK\r\n")
  if(NOT runner_rc EQUAL 0 OR NOT runner_out STREQUAL ok)
    message(FATAL_ERROR "expected every check to pass; exit code ${runner_rc}, output:\n${runner_out_text}")
  endif()
  return()
endif()

# Failure lines begin a line with "FAIL "; the summary's "FAIL: " never begins one.
bytes_of_text(lineStartFail "\nFAIL ")
bytes_of_text(lineFeed "\n")
string(REGEX MATCHALL "${lineStartFail}" fails "${lineFeed}${runner_out}")
list(LENGTH fails failCount)
if(NOT runner_rc EQUAL failCount)
  message(FATAL_ERROR "exit code ${runner_rc} but ${failCount} FAIL lines:\n${runner_out_text}")
endif()

if(runner_rc EQUAL 0)
  bytes_of_text(summary "TEvaluadorFormulas Corvane OK\r\n")
else()
  bytes_of_text(summary "TEvaluadorFormulas Corvane FAIL: ${runner_rc}\r\n")
endif()
# The summary is the last line: the output is the summary alone or ends with a line end and the summary.
bytes_of_text(lineEndSummary "\n")
string(APPEND lineEndSummary "${summary}")
bytes_end_with(afterLineEnd "${runner_out}" "${lineEndSummary}")
if(NOT runner_out STREQUAL summary AND NOT afterLineEnd)
  message(FATAL_ERROR "the last line is not the summary of ${runner_rc} failures with CRLF:\n${runner_out_text}")
endif()
message(STATUS "runner: ${runner_rc} failed checks, output consistent")
