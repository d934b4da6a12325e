#The files:
File1 = Directshowsource("/media/a.mp4")
File2 = Directshowsource("/media/b.mkv")
videoclip = File1 ++ File2

#The effects:
videoclip = TurnLeft (videoclip)
videoclip = Subtitle (videoclip, "Hello", x=10, y=20, size=24)
audio = WavSource ("/music/song.wav")

#Return the results:
return AudioDub(videoclip, audio)