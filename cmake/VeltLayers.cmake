# The include rules of the layout (scripts/check-layers.sh) are checked at
# every build: a target that calls velt_check_layers(<target>) builds only
# after the check has passed over the current sources.
file(GLOB_RECURSE VELT_LAYER_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/datamgr/*.h ${CMAKE_SOURCE_DIR}/datamgr/*.cpp
  ${CMAKE_SOURCE_DIR}/main/*.h ${CMAKE_SOURCE_DIR}/main/*.cpp
  ${CMAKE_SOURCE_DIR}/agent/*.h ${CMAKE_SOURCE_DIR}/agent/*.cpp
  ${CMAKE_SOURCE_DIR}/value/*.h ${CMAKE_SOURCE_DIR}/value/*.cpp
  ${CMAKE_SOURCE_DIR}/plugin/*.h ${CMAKE_SOURCE_DIR}/plugin/*.cpp)
set(VELT_LAYER_STAMP ${CMAKE_BINARY_DIR}/layers.checked)
add_custom_command(OUTPUT ${VELT_LAYER_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${VELT_LAYER_STAMP}
  DEPENDS ${VELT_LAYER_SOURCES} ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh
  COMMENT "Checking the include rules of the layout"
  VERBATIM)
add_custom_target(velt_layer_check DEPENDS ${VELT_LAYER_STAMP})

function(velt_check_layers target)
  add_dependencies(${target} velt_layer_check)
endfunction()
