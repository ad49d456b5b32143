# The tests that take longest, with the seconds each took in the sanitizer
# build of scripts/test, eight at a time on eight cores (a clean clone's
# .ci/run). ctest starts the costliest first (kv_long_test_costs in
# cmake/KelvorLibrary.cmake), so that on two cores no long test is left
# running alone at the end. Only the order depends on it: a test missing
# here, or with an old figure, still runs. Refresh it from a run's
# Testing/Temporary/CTestCostData.txt (a test's name, its number of runs,
# then its seconds) when the longest tests change.
set(KV_LONG_TESTS
  PointerFeedbackReference.FastCodeAgreesWithThePlainRulesOnRandomSituations 190
  HistoryShortageReference.EveryStepAndPutBackGoesThroughOrLeavesEverythingAsItWas 125
  ScrollReuseReference.EveryChangeDuringAHandDragOrScrollShows 67
  CMangaViewKept.LongStrokesUndoneAndRedoneShowWhatAFreshViewShows 65
  OutOfMemory.LayerPanelCommandsRefuseWhole 63
  OutOfMemory.MainMenuCommandsRefuseWhole 61
  MouseDispatchReference.PressFlagsAndCallsFollowTheToolAndKeys 61
  CMangaViewKept.OneLayerChangedAgainAndAgainAmongOtherChangesShowsWhatAFreshViewShows 49
  CMangaViewKept.EveryStepShowsWhatAFreshViewShows 49
  CMangaViewKept.ScrollStepsAtReducedZoomsShowWhatAFreshViewShows 44
  CMangaViewOutOfMemory.ARefusedDrawLeavesAViewThatDrawsRight 42
  CMangaViewScrollReuse.AnyLayerEditBetweenScrollsShows 42
  CMangaViewKept.EditsUnderAndOverAChangedLayerShowWhatAFreshViewShows 40
  MouseDispatchReference.CurveCtrlDragBuildsTheEllipseAndDoubleClickKeepsOrRestores 37
  ScrollReuseReference.RandomEditsBetweenAndDuringScrollsShow 35
  DocumentWindowReference.NewDocumentFitTakesTheStepBelowTheFittingScale 34
  EditCopyMemory.EditAfterAFailedCopyWorksAsAfterAWholeOne 34
  OutOfMemory.ToolsRefuseWhole 33
  EditCopyMemory.EditWithMemoryStillShortPaintsNothingAndTells 32
  CMangaViewKept.PagesOnAndBackOfAWideViewAmongEditsShowWhatAFreshViewShows 31
  ObjectHitReference.TopmostDrawnObjectMatchesItsGeometryAtEveryViewState 29
  CMangaViewKept.StepsBackToAPlaceOrZoomLeftShowWhatAFreshViewShows 29
  CMangaViewScrollReuse.ScrolledRendersShowWhatFullRendersShow 28
  Dispatch.RandomFlagSetsRefreshInTheReferenceOrder 28
  CMangaViewTwoViews.EachDrawAmongTheOtherViewsDrawsShowsWhatAFreshViewShows 27
  OutOfMemory.UndoAndRedoRefuseWhole 27
  PrintToPdf.OnePageThatShowsThePictureOnWhiteAtTheMarginOrCentred 26
  CMangaViewKept.ZoomStepsAcrossEnlargementsShowWhatAFreshViewShows 26
  CMangaViewKept.ZoomStepsThroughTheWholeTableShowWhatAFreshViewShows 26
  MouseDispatchReference.RadialGuideClicksCountTheVanishingPoints 26
  CMangaViewKept.ReducedPicturesAmongStrokesTurnsAndRefusalsShowWhatAFreshViewShows 25
  CMangaUndoThreads.OneThreadAndThreeKeepTheSameDocumentAndTheSameBytes 25
  CMangaViewKept.ChangesMadeAwayFromAZoomOrPlaceShowWhenTheViewComesBack 23
  InputReplay.SequencesReplayAsRecorded 23
  TilePackerReference.EveryHeightAndThreadCountWritesTheSameStream 22
  SaveDispatchReference.RandomDocumentsExtensionsAndAnswers 22
  CMangaViewScrollReuse.EveryLayerPropertyChangeShowsAtTheNextScroll 20
  DrawStraightBrush.EveryKindAtRandomKeepsTheStepsExactOnEveryPathAndThreadCount 20
  MouseDispatchReference.TransformBoxScaleAndMoveFollowTheHandle 19
  StatusGuideReplay.SequencesAsRecorded 19
  InputStorm.EveryEventAsRecorded 19
  CMangaUndo.AnUndoWithoutMemoryForItsRedoIsRefusedWhole 18
  OutOfMemory.RefusedFillsLeaveNoMergedPageBehind 18
  CMangaView.DrawShortOfMemoryLeavesAViewThatDrawsRight 18
  CMangaViewOutOfMemory.ARefusedLineStepLeavesAViewThatDrawsRight 17
  DocumentWindowReference.NewWindowsCascadeFromTheDefaultPlaceByTheOpenCount 17
  CMangaViewKept.LineStepsFarEachWayShowWhatAFreshViewShows 17
  CMangaViewKept.AViewDrawnNowAndThenShowsEveryChangeSinceItsLast 16
  CMangaView.ScrollPaintShortOfMemoryLeavesNoUnmadeScrollImage 16
  OutOfMemoryReference.SelectionCommandsCompleteOrLeaveEverythingAsItWas 16
  CMangaViewKept.OneLayerChangedAgainAndAgainShowsWhatAFreshViewShows 16
  CMangaViewKept.ABigViewsBandsDrawTheirOwnGroups 16
  SnapShapeReplay.SequencesAsRecorded 15
  ShiftHsvRow.EveryColourEqualsThePixelRuleOnEveryWidth 15
  ScrollReuseReference.EveryChangeDuringANavigatorDragShows 15
  ColorRowsReference.HsvRowsEqualThePixelRule 15
  DrawStraightBrush.WithoutMemoryTheLineIsRefusedWhole 15
  DocumentWindowReference.FitToWindowFollowsTheRulersAndTheRotation 15
  MouseDispatchReference.PolygonPointsFollowThePressRules 15
  CMangaUndo.ACommandPastTheMemoryCapIsTakenBackWhole 14
  CMangaViewKept.PartialRendersOfAnyRectShowWhatAFreshViewShows 14
  DrawStraightBrush.EveryBrushKindKeepsTheCopyAndTheStepsExact 13
  Strokes.OutOfMemoryAsThePressBeginsPaintsNothing 13
  CTilePacker.PackingAgainWritesWhatAFreshPackerWrites 13
  FloodFillReference.SeedFillsMarkTheFourConnectedRegion 13
  DrawStraightBrush.RefusedLinesAndStepsOnALayerPastTheCanvasKeepUndoAndRedo 13
  HeldKeysReplay.EveryKeyAsRecorded 12
  MouseDispatchReference.ZoomDragStepsAtSixtyThenThirtyPixels 12
  OutOfMemoryReference.FilterApplyCompletesOrLeavesEverythingAsItWas 12
  UprightStretch.SamePixelsAsTheGeneralTransform 12
  CMangaViewBands.ZoomAndScrollStepsOfAWindowSizedViewShowWhatTheStepsShow 12
  DrawStraightBrush.RandomStrokesUndoRedoKeepTheBookkeepingExact 12
  OutOfMemory.ObjectPanelCommandsRefuseWhole 12
  CMangaViewKept.EveryZoomWithASelectionAndStrokesShowsWhatAFreshViewShows 12
  ErodeMaskMagick.MatchesImageMagicksErosionOverABlackBorder 11
  HistoryShortageReference.TallPagesWithRunsOfWholePageStepsGoBackExactly 11
  TilePackerReference.EveryThreadCountWritesThePlainStream 11
  MonoFilters.EveryColourMatchesThePixelRules 11
  CMangaViewKept.QuickMaskDabsUnderHandlesShowWhatAFreshViewShows 11
  MipReduceReference.PyramidsFollowEditsRebuildsAndResizes 10
  MouseDispatchReference.HandleDragMovesTheEdgesItTouches 10
  BrushListReference.RandomInputFollowsTheModel 10
  BalanceRow.EveryColourEqualsThePixelRuleOnEveryWidth 10
  ImageCommandReference.TrimmingKeepsTheRectOfEveryLayer 10
  InputStorm.WiderSequencesAsRecorded 10
  PenStrokeEnd.RandomStrokesSameWhicheverWayThePacketComes 10
  CMangaViewVectorCache.EveryStepDrawsWhatAFreshViewDraws 10
  CMangaUndo.ARefusedUndoOrRedoLeavesThePyramidsAsTheyWere 9
  CMangaView.FirstDrawShortOfMemoryLeavesAViewThatDrawsRight 9
  ReadObjModel.RefusesMoreVerticesThanItTakes 9
  SaveFixture.DecisionTable 9
  GridReference.RandomGridsMatchTheLineWalk 9
  CMangaViewOutOfMemory.ARefusedVectorCacheRedrawLeavesNoStalePixels 9
  DocumentWindowReference.WatchTickWaitsForQuietLayersAndSelections 9
  CustomLayerReference.CaptureStatusAndAddOverRandomLayers 9
  GaussBandsReference.BandEdgesMatchTheTwoPassesOnEveryThreadCount 9
  TilePackerReference.AVeryLargeRectangleWritesThePlainStream 8
  LayerCommandsReference.StackCommandsOverRandomDocuments 8
  GaussBlurReference.DensePagesMatchThePassesOnEveryLevel 8
  CMangaView.MemoryCountPassesTwoGigabytes 8
)

# The test files besides the *Reference_tests.cpp ones that hold a test
# above or one of 2 s or more (two at a time on two cores): the sanitizer
# build compiles them at -O1 like the libraries, where the other test files
# compile at -O0 (kv_tests in cmake/KelvorLibrary.cmake). A test file whose
# own loops run long belongs here: at -O0 they ran up to 25 times slower.
set(KV_OPTIMIZED_TESTS
  app/Application_tests.cpp
  app/FileMenu_tests.cpp
  app/MainEvent_tests.cpp
  app/MainMenu_tests.cpp
  app/NewDocument_tests.cpp
  app/OpenDispatch_tests.cpp
  app/OutOfMemory_tests.cpp
  app/PatternFill_tests.cpp
  app/ProgressWin_tests.cpp
  app/SaveFile_tests.cpp
  app/SingleInstance_tests.cpp
  app/childwin_tests.cpp
  app/main_tests.cpp
  base/FileEnum_tests.cpp
  base/Progress_tests.cpp
  brush/BrushSetXml_tests.cpp
  brush/ScriptHost_tests.cpp
  docfile/LayeredDocument_tests.cpp
  docfile/PackedDocument_tests.cpp
  document/LayerStretchSparse_tests.cpp
  document/MangaUndoRandom_tests.cpp
  document/MangaUndoThreads_tests.cpp
  document/MangaUndo_tests.cpp
  document/Packer_tests.cpp
  document/TilePacker_tests.cpp
  fileio/FlatWriters_tests.cpp
  fileio/ImageImport_tests.cpp
  fileio/PngRead_tests.cpp
  fileio/PsdRead_tests.cpp
  filters/ColorFilters_tests.cpp
  filters/ColorRows_tests.cpp
  filters/GaussBands_tests.cpp
  filters/GaussBlurThreads_tests.cpp
  image/AffineBlit_tests.cpp
  image/RowCompositors_tests.cpp
  image/TileBlitThreads_tests.cpp
  image/TileBlit_tests.cpp
  image/TileBlocks_tests.cpp
  input/EditCopyMemory_tests.cpp
  input/InputReplay_tests.cpp
  input/MangaEventFeedback_tests.cpp
  input/MangaEventStroke_tests.cpp
  ops/BrushOps_tests.cpp
  ops/ErodeMaskMagick_tests.cpp
  ops/FloodFillMagick_tests.cpp
  ops/FloodFill_tests.cpp
  ops/LayerMorph_tests.cpp
  ops/PrintBands_tests.cpp
  ui/dialogs/BrushDesignWin_tests.cpp
  ui/dialogs/DocumentDialogs_tests.cpp
  ui/dialogs/FilterBlurNoiseWins_tests.cpp
  ui/dialogs/FilterColorWins_tests.cpp
  ui/dialogs/PrintOutWin_tests.cpp
  ui/panels/LayerPanelPointer_tests.cpp
  ui/panels/LayerPanel_tests.cpp
  ui/panels/PatternPaste_tests.cpp
  ui/panels/ToolPanels_tests.cpp
  vector/ObjModel_tests.cpp
  vector/VectorExchange_tests.cpp
  vector/VectorFile_tests.cpp
  vector/VectorXml3D_tests.cpp
  view/MangaViewGuides_tests.cpp
  view/MangaViewInfo_tests.cpp
  view/MangaViewKept_tests.cpp
  view/MangaViewRender_tests.cpp
  view/MangaViewScrollReuse_tests.cpp
  view/MangaView_tests.cpp
  view/UprightStretch_tests.cpp
)

# The reference test files whose tests run short (all of a file's tests
# together under 1.5 s in a two-core run): at -O0 they took at most a second
# more CPU than at -O1 (half of them a tenth or less), and compiling each at
# -O1 cost from 0.1 to 10 s more than at -O0. They compile at -O0 like the other test
# files. A file whose tests grow long leaves this list.
set(KV_PLAIN_REFERENCE_TESTS
  app/QtTabletReference_tests.cpp
  base/ConfigFileReference_tests.cpp
  base/FileEnumReference_tests.cpp
  base/ScrollBarSetupReference_tests.cpp
  brush/BrushDesignReference_tests.cpp
  brush/BrushLibraryReference_tests.cpp
  brush/BrushReference_tests.cpp
  brush/BrushSetReference_tests.cpp
  brush/MangaBrushAreaReference_tests.cpp
  brush/ScriptReference_tests.cpp
  document/LayerConvertReference_tests.cpp
  document/LayerManagementReference_tests.cpp
  document/MaskPaintReference_tests.cpp
  document/Model3DReference_tests.cpp
  document/TilePackerFilterReference_tests.cpp
  fileio/MangaStylesReference_tests.cpp
  fileio/PaletteFileReference_tests.cpp
  fileio/PatternLoadReference_tests.cpp
  fileio/ScanImageReference_tests.cpp
  filters/MultiTrackBarReference_tests.cpp
  image/BezierPathReference_tests.cpp
  image/BlitClipReference_tests.cpp
  image/DibReference_tests.cpp
  image/ShapeReference_tests.cpp
  image/TileHelpersReference_tests.cpp
  input/InputReference_tests.cpp
  ops/FreeTransformReference_tests.cpp
  ops/GradationReference_tests.cpp
  ops/ObjectTurnReference_tests.cpp
  ui/UnitSizeEditReference_tests.cpp
  ui/panels/ToolbarReference_tests.cpp
  vector/ModelReaderReference_tests.cpp
  vector/Object3DEditorReference_tests.cpp
  vector/VectorXml3DReference_tests.cpp
  view/OverlayReference_tests.cpp
  view/RulerReference_tests.cpp
  view/Scene3DViewReference_tests.cpp
  view/panels/ColorPaletteReference_tests.cpp
  view/panels/PanelListReference_tests.cpp
)
