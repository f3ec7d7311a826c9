# Build step: writes a first Sites.DAT next to the program when none is there. A table the user
# already has is left alone.
if(NOT EXISTS "${SITES_FILE}")
  execute_process(COMMAND "${MAKE_SITES}" "${SITES_FILE}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_sites could not write ${SITES_FILE}")
  endif()
endif()
