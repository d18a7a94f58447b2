# Installs the build into a fresh prefix and checks what a desktop needs of
# it: the program, the desktop entry naming the installed program and the
# icon, the icon in the hicolor theme, and the licences.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/orvane share/applications/orvane.desktop share/icons/hicolor/scalable/apps/orvane.svg
    share/licenses/orvane/whisper.cpp-MIT.txt)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The speech runtime's libraries, and the program that decodes audio files,
# lie where the program's run path leads.
foreach(library orvane-audio-decoder libsherpa-onnx-c-api.so libonnxruntime.so)
  file(GLOB found "${PREFIX}/lib*/orvane/${library}")
  if(NOT found)
    message(FATAL_ERROR "not installed beside the program's libraries: ${library}")
  endif()
endforeach()
# The installed program starts from there, its libraries found.
execute_process(COMMAND "${PREFIX}/bin/orvane" --version RESULT_VARIABLE result OUTPUT_VARIABLE version
  ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT version MATCHES "^Orvane ")
  message(FATAL_ERROR "the installed program does not start: ${result} ${version} ${error}")
endif()
file(READ "${PREFIX}/share/applications/orvane.desktop" entry)
foreach(line "\nExec=${PREFIX}/bin/orvane %u\n" "\nIcon=orvane\n" "\nMimeType=x-scheme-handler/orvane;audio/"
    ";audio/mp4;")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\":\n${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
