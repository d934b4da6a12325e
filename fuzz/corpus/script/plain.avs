#The files:
File1 = Directshowsource("/m/a.mp4")
videoclip = File1

#Return the results:
return videoclip