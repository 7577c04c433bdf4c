# `docs`: the API reference as HTML in <build>/docs/html, from the public
# headers of both libraries and the testing kit, with the guides in docs/.
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  get_property(LUMO_DOC_HEADERS GLOBAL PROPERTY LUMO_PUBLIC_HEADERS)
  set(LUMO_DOC_INPUTS
    ${PROJECT_SOURCE_DIR}/docs/Reference.md
    ${PROJECT_SOURCE_DIR}/docs/GettingStarted.md
    ${PROJECT_SOURCE_DIR}/docs/Testing.md
    ${PROJECT_SOURCE_DIR}/docs/Platform.md
    ${PROJECT_SOURCE_DIR}/platform/headers
    ${PROJECT_SOURCE_DIR}/platform/testing
    ${LUMO_DOC_HEADERS})
  list(JOIN LUMO_DOC_INPUTS " \\\n  " LUMO_DOC_INPUT)
  # Headers are named as applications include them: <Message.h>, <LumoBox.h>.
  set(LUMO_DOC_INCLUDE_PATHS ${PROJECT_SOURCE_DIR}/platform/testing)
  foreach(kit support app storage interface kernel)
    list(APPEND LUMO_DOC_INCLUDE_PATHS ${PROJECT_SOURCE_DIR}/platform/headers/${kit})
  endforeach()
  foreach(header ${LUMO_DOC_HEADERS})
    get_filename_component(folder ${header} DIRECTORY)
    list(APPEND LUMO_DOC_INCLUDE_PATHS ${folder})
  endforeach()
  list(REMOVE_DUPLICATES LUMO_DOC_INCLUDE_PATHS)
  list(JOIN LUMO_DOC_INCLUDE_PATHS " " LUMO_DOC_INCLUDE_PATHS)
  set(LUMO_DOC_OUTPUT ${CMAKE_BINARY_DIR}/docs)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${LUMO_DOC_OUTPUT}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${DOXYGEN_EXECUTABLE} ${LUMO_DOC_OUTPUT}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference: ${LUMO_DOC_OUTPUT}/html/index.html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: doxygen is not installed (Debian package doxygen)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# The test run checks that the reference builds without a warning (the
# Doxyfile turns warnings into failures). Once per build kind is enough: the
# plain build does it.
if(LUMO_BUILD_TESTS AND DOXYGEN_FOUND AND LUMO_SANITIZE STREQUAL "")
  add_test(NAME docs_ReferenceBuildsWithoutWarnings
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target docs)
  set_tests_properties(docs_ReferenceBuildsWithoutWarnings PROPERTIES TIMEOUT 300 LABELS docs)
endif()
