# Fails when a file of a plain-C++ layer includes a desktop or toolkit header.
# Run as a script: cmake -DROOT=<repository root> -P CheckForbiddenIncludes.cmake
#
# The plain layers: everything under core/, the files at the root of platform/
# (the interfaces; back-ends live in its subfolders), and everything under
# app/dictation/ and app/shell/ (the application's root model). Folders are looked up at every run, so a layer that appears
# later is checked from its first file on. <X11/Xlib.h> and friends are on the
# default include path, so the compiler alone would never notice.
#
# Besides the toolkit and desktop headers, core/ may not reach up into the
# layers built on it.

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P CheckForbiddenIncludes.cmake")
endif()

# Include paths (as written between <> or "") that name a platform header:
# Qt (QtCore/…, <QString>), X11 and XCB, Wayland, PulseAudio and PipeWire,
# ALSA, AT-SPI, D-Bus, GLib/GIO/GTK, libsecret, libnotify, evdev and udev.
set(forbidden_patterns
  "^Q[A-Za-z0-9_]*(/|$)"
  "^Qt[A-Za-z0-9_]*/"
  "^(qt|qt5|qt6)/"
  "^X11/"
  "^xcb/"
  "^xkbcommon/"
  "^wayland-"
  "^pulse/"
  "^pipewire/"
  "^spa/"
  "^alsa/"
  "^atspi/"
  "^at-spi-2.0/"
  "^dbus/"
  "^dbus-1.0/"
  "^(glib|gio|gobject|gtk|gdk)[-/.0-9]"
  "^(glib|gio|gobject|gtk|gdk)\\.h$"
  "^libsecret/"
  "^libnotify/"
  "^libevdev"
  "^libudev\\.h$"
  "^KF[56]/"
)
set(core_forbidden_patterns
  "^platform/"
  "^engines/"
  "^kit/"
  "^app/"
)

set(files)
if(EXISTS "${ROOT}/core")
  file(GLOB_RECURSE core_files "${ROOT}/core/*.h" "${ROOT}/core/*.hpp" "${ROOT}/core/*.cpp" "${ROOT}/core/*.cc")
  list(APPEND files ${core_files})
endif()
if(EXISTS "${ROOT}/platform")
  file(GLOB platform_files "${ROOT}/platform/*.h" "${ROOT}/platform/*.hpp" "${ROOT}/platform/*.cpp" "${ROOT}/platform/*.cc")
  list(APPEND files ${platform_files})
endif()
if(EXISTS "${ROOT}/app/dictation")
  file(GLOB_RECURSE app_files "${ROOT}/app/dictation/*.h" "${ROOT}/app/dictation/*.hpp" "${ROOT}/app/dictation/*.cpp"
    "${ROOT}/app/dictation/*.cc")
  list(APPEND files ${app_files})
endif()
if(EXISTS "${ROOT}/app/shell")
  file(GLOB_RECURSE shell_files "${ROOT}/app/shell/*.h" "${ROOT}/app/shell/*.cpp")
  list(APPEND files ${shell_files})
endif()

set(violations "")
foreach(file ${files})
  file(RELATIVE_PATH relative "${ROOT}" "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
    set(patterns ${forbidden_patterns})
    if(relative MATCHES "^core/")
      list(APPEND patterns ${core_forbidden_patterns})
    endif()
    foreach(pattern ${patterns})
      if(included MATCHES "${pattern}")
        string(APPEND violations "  ${relative}: ${line}\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH files checked)
if(violations)
  message(FATAL_ERROR "Platform headers included by plain C++ layers:\n${violations}")
endif()
message(STATUS "No platform header in ${checked} files of the plain layers")
