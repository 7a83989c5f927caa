# Lays out Tourbook's two installation disks (run with cmake -P):
#   disk1: the programs, the manual, the program's icon and this disk's
#          setup.inf
#   disk2: the custom-control library, the data files and the sample
#          searches, with the program group of the application menu
# Variables: DISKS (the folder of the disks), PROGRAMS (list of program
# files), LIBRARY (the custom-control library), DATA (the source data folder),
# ICON (the program's icon, a PNG picture).
cmake_minimum_required(VERSION 3.21)

set(disk1 ${DISKS}/disk1)
set(disk2 ${DISKS}/disk2)
file(REMOVE_RECURSE ${DISKS})
file(MAKE_DIRECTORY ${disk1} ${disk2}/samples)

set(total 0)
set(disk1_items)
foreach(program IN LISTS PROGRAMS)
  file(COPY ${program} DESTINATION ${disk1} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_filename_component(name ${program} NAME)
  list(APPEND disk1_items ${name})
endforeach()

# The manual lies on the first disk, where "View Document File..." opens it.
file(COPY ${DATA}/tourbook-help.html DESTINATION ${disk1})
list(APPEND disk1_items tourbook-help.html)
# The icon of the menu entry, beside the program it stands for.
file(COPY_FILE ${ICON} ${disk1}/tourbook.png)
list(APPEND disk1_items tourbook.png)

set(disk2_items)
file(COPY ${LIBRARY} DESTINATION ${disk2})
get_filename_component(name ${LIBRARY} NAME)
list(APPEND disk2_items ${name})
foreach(name types.tbk regions.tbk states.tbk naca_rgs.tbk naca_sts.tbk data.tbk)
  file(COPY ${DATA}/${name} DESTINATION ${disk2})
  list(APPEND disk2_items ${name})
endforeach()
file(GLOB samples RELATIVE ${DATA} ${DATA}/samples/*.tbs)
foreach(name IN LISTS samples)
  file(COPY ${DATA}/${name} DESTINATION ${disk2}/samples)
  list(APPEND disk2_items ${name})
endforeach()

foreach(disk disk1 disk2)
  foreach(name IN LISTS ${disk}_items)
    file(SIZE ${${disk}}/${name} size)
    math(EXPR total "${total} + ${size}")
  endforeach()
endforeach()
math(EXPR kilobytes "(${total} + 1023) / 1024")

function(item_lines out items)
  set(text "")
  set(i 1)
  foreach(name IN LISTS items)
    string(APPEND text "file${i}=${name}\r\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

item_lines(disk1_lines "${disk1_items}")
file(WRITE ${disk1}/setup.inf
  "; Tourbook installation, disk 1 of 2\r\n"
  "[Title]\r\nname=Tourbook Setup\r\ndoccmd=xdg-open tourbook-help.html\r\nnDisks=2\r\n"
  "Disk=1\r\n\r\n"
  "[destination]\r\ndestination=~/tourbook\r\nsize=${kilobytes}\r\n\r\n"
  "[unpacked]\r\n${disk1_lines}")

item_lines(disk2_lines "${disk2_items}")
file(WRITE ${disk2}/setup.inf
  "; Tourbook installation, disk 2 of 2\r\n"
  "[Title]\r\nDisk=2\r\n\r\n"
  "[unpacked]\r\n${disk2_lines}\r\n"
  "[progman]\r\ngroup=Tourbook\r\ngroupfile=\r\n"
  "exec1=tourbook\r\ndescription1=Tourbook\r\n")
