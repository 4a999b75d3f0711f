# The packaged content ("streaming" folder of the executables), built from the text sources
# under content/ by the velmora-pack tool: the two databases at their latest schema, the
# database update scripts, the three zip packages and their checksum files.
set(VELMORA_STREAMING_DIR ${PROJECT_BINARY_DIR}/streaming)
set(content ${PROJECT_SOURCE_DIR}/content)
set(out ${VELMORA_STREAMING_DIR})

add_executable(velmora-pack ${content}/pack/velmora_pack.cpp)
target_link_libraries(velmora-pack PRIVATE velmora_platform nlohmann_json::nlohmann_json PkgConfig::STB)

file(GLOB stage_sources CONFIGURE_DEPENDS ${content}/stage_*.json)
file(GLOB stage_pictures CONFIGURE_DEPENDS ${content}/pictures/*.png)
file(GLOB tncpp_sources CONFIGURE_DEPENDS ${content}/tncpp/*.txt)
file(GLOB update_scripts CONFIGURE_DEPENDS ${content}/db/LocalDBUpdateSql/coding.db/*.sql)

# The game database is at version 2 (two update scripts), the event-log database at 0.
add_custom_command(OUTPUT ${out}/coding.db
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND velmora-pack db ${out}/coding.db ${content}/db/coding.sql 2
  DEPENDS velmora-pack ${content}/db/coding.sql VERBATIM)
add_custom_command(OUTPUT ${out}/PLLog.db
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND velmora-pack db ${out}/PLLog.db ${content}/db/PLLog.sql 0
  DEPENDS velmora-pack ${content}/db/PLLog.sql VERBATIM)

set(script_outputs)
foreach(script IN LISTS update_scripts)
  get_filename_component(name ${script} NAME)
  set(target_file ${out}/LocalDBUpdateSql/coding.db/${name})
  add_custom_command(OUTPUT ${target_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${script} ${target_file}
    DEPENDS ${script} VERBATIM)
  list(APPEND script_outputs ${target_file})
endforeach()

add_custom_command(
  OUTPUT ${out}/level_details.zip ${out}/level_details_leveldetails_checksum ${out}/level_details_questionsbystage_checksum
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND velmora-pack level-details ${out}/level_details.zip ${out}/level_details_leveldetails_checksum
          ${out}/level_details_questionsbystage_checksum ${content}/level_details ${content}
  DEPENDS velmora-pack ${content}/level_details/levelstage.json ${content}/level_details/question_sources.txt
          ${stage_sources} VERBATIM)
add_custom_command(
  OUTPUT ${out}/tncpp.zip ${out}/tncpp_version_and_checksum
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND velmora-pack tncpp ${out}/tncpp.zip ${out}/tncpp_version_and_checksum ${content}/tncpp
  DEPENDS velmora-pack ${tncpp_sources} ${content}/tncpp/version.txt VERBATIM)
add_custom_command(
  OUTPUT ${out}/stage_images.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND velmora-pack stage-images ${out}/stage_images.zip ${content}/level_details ${content}
  DEPENDS velmora-pack ${content}/level_details/question_sources.txt ${stage_sources} ${stage_pictures} VERBATIM)

add_custom_target(velmora_content ALL DEPENDS
  ${out}/coding.db ${out}/PLLog.db ${script_outputs}
  ${out}/level_details.zip ${out}/level_details_leveldetails_checksum ${out}/level_details_questionsbystage_checksum
  ${out}/tncpp.zip ${out}/tncpp_version_and_checksum ${out}/stage_images.zip)

# Every program of the build finds the packaged content there unless it is told otherwise.
target_compile_definitions(velmora_engine PRIVATE VELMORA_STREAMING_DIR="${VELMORA_STREAMING_DIR}")
add_dependencies(velmora_game velmora_content)
