#The files:
File1 = Directshowsource("/m/a.mp4")
videoclip = File1

#The effects:
videoclip = subtitle (videoclip, """a "quoted" word""", size=24.0, x=-1)
videoclip = Blur (videoclip, -0.5)
videoclip = FadeIn (videoclip, 10, color=16711680, fps=24.0)
videoclip = AddBorders (videoclip, 8, 0, 8, 0)
videoclip = Crop (videoclip, 2, 2, -2, -2)
audio = WavSource ("/m/x.wav")

#Return the results:
return audiodubex(videoclip, audio)