# QML modules compiled into the binary, each checked by qmllint in the tests.
#
# orvane_qml_module(<target> URI <uri> QML_FILES <files...> [SINGLETONS <files...>]
#                   [RESOURCES <files...>] [DEPS <targets...>])
#   A static library holding the module's QML files, compiled ahead of time by
#   qmlcachegen and served from the resources at qrc:/qt/qml/<uri>/. Link the
#   target into the library that shows the QML; nothing needs registering at
#   run time (the module has no plugin and no C++ types). SINGLETONS name the
#   files among QML_FILES that are singletons. Each module gets the CTest entry
#   <target>_qmllint.
#
# orvane_settings_page(REGISTER <function> LIBRARIES <targets...>)
#   Registers a settings page: `void orvane::settings::<function>(PageRegistry&)`,
#   defined in one of the libraries, is called when the settings window is
#   first built. One line in the page's own CMakeLists.txt; nothing else is
#   edited to add a page. orvane_settings_registered_pages() (at the end of
#   app/) makes the library that calls them all.

find_package(Qt6 REQUIRED COMPONENTS Qml Quick)
set(QT_QML_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml")

function(orvane_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SINGLETONS;RESOURCES;DEPS" ${ARGN})
  foreach(file ${ARG_SINGLETONS})
    set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endforeach()
  # A file keeps only its name in the module, wherever it lies in the source tree.
  foreach(file ${ARG_QML_FILES} ${ARG_RESOURCES})
    get_filename_component(name ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_library(${target} STATIC)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    NO_PLUGIN
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    OUTPUT_DIRECTORY "${QT_QML_OUTPUT_DIRECTORY}/${ARG_URI}")
  target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick ${ARG_DEPS})
  if(ORVANE_SANITIZE)
    # Every source of the module is Qt's generated code (the compiled QML, its
    # resources, the module's registration): built as make run builds it,
    # without the sanitizers, which add a quarter to its compile time and
    # check Qt's code generator rather than ours.
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
  if(ORVANE_TESTS)
    # The module's copy in the build's qml folder is checked, beside its qmldir
    # (singletons) and every other module's type information. Warnings fail.
    set(files)
    foreach(file ${ARG_QML_FILES})
      get_filename_component(name ${file} NAME)
      list(APPEND files "${QT_QML_OUTPUT_DIRECTORY}/${ARG_URI}/${name}")
    endforeach()
    add_test(NAME ${target}_qmllint
      COMMAND ${CMAKE_COMMAND} -DQMLLINT=$<TARGET_FILE:Qt6::qmllint> "-DIMPORTS=${QT_QML_OUTPUT_DIRECTORY}"
        "-DFILES=${files}" -P "${PROJECT_SOURCE_DIR}/cmake/RunQmllint.cmake")
  endif()
endfunction()

define_property(GLOBAL PROPERTY ORVANE_SETTINGS_PAGES BRIEF_DOCS "settings page registrations" FULL_DOCS "functions")
define_property(GLOBAL PROPERTY ORVANE_SETTINGS_PAGE_LIBRARIES BRIEF_DOCS "settings page libraries" FULL_DOCS "targets")

function(orvane_settings_page)
  cmake_parse_arguments(ARG "" "REGISTER" "LIBRARIES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORVANE_SETTINGS_PAGES "${ARG_REGISTER}")
  set_property(GLOBAL APPEND PROPERTY ORVANE_SETTINGS_PAGE_LIBRARIES ${ARG_LIBRARIES})
endfunction()

function(orvane_settings_registered_pages)
  get_property(functions GLOBAL PROPERTY ORVANE_SETTINGS_PAGES)
  get_property(libraries GLOBAL PROPERTY ORVANE_SETTINGS_PAGE_LIBRARIES)
  list(SORT functions)
  set(declarations "")
  set(calls "")
  foreach(function ${functions})
    string(APPEND declarations "void ${function}(PageRegistry& registry);\n")
    string(APPEND calls "    ${function}(registry);\n")
  endforeach()
  set(source "${CMAKE_BINARY_DIR}/generated/RegisteredPages.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Generated from the orvane_settings_page lines of the page folders.
#include \"app/settings/pages/PageRegistry.h\"

namespace orvane::settings {

${declarations}
void registerAllPages([[maybe_unused]] PageRegistry& registry)
{
${calls}}

} // namespace orvane::settings
")
  add_library(orvane_settings_registered_pages STATIC "${source}")
  target_compile_options(orvane_settings_registered_pages PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(orvane_settings_registered_pages PUBLIC orvane_settings_pages ${libraries})
endfunction()
