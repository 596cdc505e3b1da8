# Runs a desktop validator on an installed file; when the validator is not
# installed (scripts/install-deps.sh installs it), says so and skips.
#   cmake -DVALIDATOR=name "-DARGUMENTS=a;b" -DFILE=... -P validate.cmake

find_program(validator "${VALIDATOR}")
if(NOT validator)
    message("SKIPPED: ${VALIDATOR} is not installed (scripts/install-deps.sh installs it)")
    return()
endif()
execute_process(COMMAND "${validator}" ${ARGUMENTS} "${FILE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${VALIDATOR} rejects ${FILE}:\n${out}${err}")
endif()
message("${VALIDATOR}: ${FILE} is valid\n${out}")
