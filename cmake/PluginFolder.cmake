# Assembles build/plugins/tamrik: the module (built there), its resources, its renderer
# metadata file and renderer plug-in folders, and the renderer's own tree (core library,
# image tool, colour configuration, presets).
find_program(OIIOTOOL_PROGRAM oiiotool REQUIRED)
add_custom_target(plugin_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMRIK_PLUGIN_DIR}/res ${TAMRIK_OSTREL_DIR}/bin
          ${TAMRIK_OSTREL_DIR}/ocio/configs/ostrel ${TAMRIK_OSTREL_DIR}/presets
          ${TAMRIK_PLUGIN_DIR}/drivers ${TAMRIK_PLUGIN_DIR}/shaders ${TAMRIK_PLUGIN_DIR}/procedurals
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/res ${TAMRIK_PLUGIN_DIR}/res
  # The renderer metadata of the plug-in sits directly in the plug-in folder.
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/res/tamrik.mtd ${TAMRIK_PLUGIN_DIR}/tamrik.mtd
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/platform/core/ocio ${TAMRIK_OSTREL_DIR}/ocio/configs/ostrel
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${OIIOTOOL_PROGRAM} ${TAMRIK_OSTREL_DIR}/bin/oiiotool
  DEPENDS tamrik ox vexel
  COMMENT "Assembling the plug-in folder")
