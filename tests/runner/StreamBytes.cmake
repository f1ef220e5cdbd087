# Byte-exact views of program output for the check scripts. CMake drops carriage returns when it reads a
# file or a process's output as text, so line ends are checked on a hex form instead: every byte as two
# lower-case hex digits followed by "," ("0d,0a," is CR LF). Because each byte is exactly "xx,", a match
# of a byte sequence in this form always starts on a byte boundary.

# The bytes of a file.
function(bytes_of_file out_var path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1," bytes "${hex}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# The bytes of a text (CMake keeps "\r" in texts it did not read from outside).
function(bytes_of_text out_var text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\1," bytes "${hex}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# Runs a command with the given working directory; its stdout and stderr land in files next to the script's
# output, and the exit code in <prefix>_rc. <prefix>_out / <prefix>_err hold the byte forms, and
# <prefix>_out_text / <prefix>_err_text readable texts for messages.
function(run_capturing prefix workdir)
  set(outFile "${OUTDIR}/${prefix}.stdout")
  set(errFile "${OUTDIR}/${prefix}.stderr")
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${workdir}"
    OUTPUT_FILE "${outFile}" ERROR_FILE "${errFile}" RESULT_VARIABLE rc)
  bytes_of_file(out "${outFile}")
  bytes_of_file(err "${errFile}")
  file(READ "${outFile}" outText)
  file(READ "${errFile}" errText)
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
  set(${prefix}_out_text "${outText}" PARENT_SCOPE)
  set(${prefix}_err_text "${errText}" PARENT_SCOPE)
endfunction()

# Whether `bytes` ends with `suffix` (both in byte form).
function(bytes_end_with out_var bytes suffix)
  string(LENGTH "${bytes}" n)
  string(LENGTH "${suffix}" m)
  set(result FALSE)
  if(n GREATER_EQUAL m)
    math(EXPR start "${n} - ${m}")
    string(SUBSTRING "${bytes}" ${start} -1 tail)
    if(tail STREQUAL suffix)
      set(result TRUE)
    endif()
  endif()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()
